#pragma once
// The keyboard: the BIOS buffer of keystrokes.
//
// readKey takes the next code without echo, waiting for a key if none is queued. A key
// without a character code (arrows, function keys, ...) gives two codes: 0, then its
// scan code.

// Nonzero while a code waits to be read.
int keyPending();
int readKey();

// Discards every pending code, both codes of a two-code key included.
void flushKeys();
// Waits until a key is pending, without reading it.
void waitKey();
