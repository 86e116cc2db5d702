/*
 * Holds the current host and its lent polls, which a change of host cancels.
 */
#include "platform/Host.hpp"

#include "machine/Machine.hpp"

namespace pc {

namespace {
Host quietHost;
}  // namespace

// setHost keeps this non-null, because host() dereferences it unchecked.
Host* detail::currentHost = &quietHost;
int32_t pollsWithoutHost = 0;

void detail::endLoanWhileKeyWaits() {
  if (machine().keyboard.pending()) pollsWithoutHost = 0;
}

void setHost(Host* newHost) {
  detail::currentHost = newHost != nullptr ? newHost : &quietHost;
  pollsWithoutHost = 0;
}

}  // namespace pc
