/*
 * Folds a position onto the screen: x 325 plots at column 5.
 */
#include "programs/joysketch/SketchPlot.hpp"

#include "video/Video.hpp"

void plotWrapped(uint16_t x, uint16_t y, uint8_t colour) { putPixel(int16_t(x % 320), int16_t(y % 200), colour); }
