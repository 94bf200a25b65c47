// The sprint scope modes that a share and a group's rules carry; a share
// reads any other mode as none.
#pragma once

namespace dravel {

inline constexpr char kSprintScopeAll[] = "all";
inline constexpr char kSprintScopeSelected[] = "selected";

}  // namespace dravel
