#include "app/platform/native_method_channel.h"

namespace dravel {

QCoro::Task<Json> AbsentNativeChannel::invoke(QString method, Json arguments) {
  throw MissingNativeSideError(_name);
  co_return Json();
}

}  // namespace dravel
