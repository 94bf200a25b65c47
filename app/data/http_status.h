// The HTTP statuses the repositories and the queue tell apart.
#pragma once

namespace dravel::http_status {

inline constexpr int kSuccessFrom = 200;
inline constexpr int kSuccessTo = 299;
inline constexpr int kTemporaryRedirect = 307;
inline constexpr int kPermanentRedirect = 308;
inline constexpr int kBadRequest = 400;
inline constexpr int kUnauthorized = 401;
inline constexpr int kForbidden = 403;
inline constexpr int kNotFound = 404;
inline constexpr int kRequestTimeout = 408;
inline constexpr int kConflict = 409;
inline constexpr int kTooManyRequests = 429;
inline constexpr int kServerErrorFrom = 500;

}  // namespace dravel::http_status
