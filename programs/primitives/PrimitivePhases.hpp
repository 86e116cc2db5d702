#pragma once
// The three phases of primitives, each running until a key is pending: random pixels
// through putPixel, random lines, random circles. Each value is drawn by itself, in
// this order, before it is used. main() runs them one after another; the benchmarks run
// each of them alone.

namespace primitives {

void pixelPhase();
void linePhase();
void circlePhase();

}  // namespace primitives
