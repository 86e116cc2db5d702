#pragma once
#include <cstdint>

// Waits the given milliseconds. The demos pace their loops with it.
void delayMs(uint16_t milliseconds);
