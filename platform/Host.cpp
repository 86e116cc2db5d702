/*
 * Tracks the host in use and takes back lent polls.
 */
#include "platform/Host.hpp"

#include "machine/Machine.hpp"

namespace pc {

namespace {
Host quietHost;
}  // namespace

Host* detail::currentHost = &quietHost;
int32_t lentPolls = 0;

void detail::endLoanWhileKeyWaits() {
  if (machine().keyboard.pending()) lentPolls = 0;
}

void setHost(Host* newHost) {
  detail::currentHost = newHost != nullptr ? newHost : &quietHost;
  // Polls left from the old host would delay calls to the new one.
  lentPolls = 0;
}

}  // namespace pc
