/*
 * Holds the current host; a null one falls back to the quiet default.
 */
#include "Host.hpp"

namespace pc {

namespace {
Host quietHost;
Host* currentHost = &quietHost;
}  // namespace

Host& host() { return *currentHost; }

void setHost(Host* newHost) { currentHost = newHost != nullptr ? newHost : &quietHost; }

}  // namespace pc
