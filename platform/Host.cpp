#include "platform/Host.hpp"

namespace pc {

namespace {
Host quietHost;
}  // namespace

Host* detail::currentHost = &quietHost;
int32_t pollsWithoutHost = 0;

void setHost(Host* newHost) {
  detail::currentHost = newHost != nullptr ? newHost : &quietHost;
  pollsWithoutHost = 0;
}

}  // namespace pc
