#pragma once
// The three phases of primdirect, each running until a key is pending: random pixels
// stored straight into video memory, random lines, random circles. Each value is drawn
// by itself, in this order, before it is used. main() runs them one after another; the
// benchmarks run each of them alone.

namespace primdirect {

void pixelPhase();
void linePhase();
void circlePhase();

}  // namespace primdirect
