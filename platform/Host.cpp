#include "Host.hpp"

namespace pc {

namespace {
Host quietHost;
}  // namespace

Host* detail::currentHost = &quietHost;

void setHost(Host* newHost) { detail::currentHost = newHost != nullptr ? newHost : &quietHost; }

}  // namespace pc
