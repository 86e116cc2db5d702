// Fuzz target of the text console: any sequence of writeText, printText (%d, %u, %s),
// writeChar, moveCursor, clearTextScreen, BIOS text output on and off and mode
// switches, with any text and positions. After every operation the cursor lies on the
// 80x25 screen, the text screen holds exactly what a simple model of the console says,
// and nothing else of the adapter changed: the video window only through the BIOS's
// glyphs in mode 13h, the DAC never.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzCheck.hpp"
#include "fuzz/FuzzInput.hpp"
#include "machine/Machine.hpp"
#include "platform/Console.hpp"
#include "platform/Hardware.hpp"

namespace {

using pc::TextCell;
using pc::TextScreen;

constexpr int cellCount = TextScreen::columns * TextScreen::rows;

// What the console is meant to do, written as plainly as possible.
struct ConsoleModel {
  std::array<TextCell, cellCount> cells{};
  int column = 0;
  int row = 0;

  void takeFrom(const pc::Vga& vga) {
    for (int r = 0; r < TextScreen::rows; ++r) {
      for (int c = 0; c < TextScreen::columns; ++c) cells[r * TextScreen::columns + c] = vga.textScreen.cell(c, r);
    }
    column = vga.cursorColumn;
    row = vga.cursorRow;
  }

  // In mode 13h with BIOS text output the characters become glyphs in the video
  // window and the text screen is left alone.
  static bool drawsGlyphs() {
    const pc::Machine& m = pc::machine();
    return m.console.biosOutput && m.vga.mode == pc::graphicsMode;
  }

  void lineFeed() {
    if (row < TextScreen::rows - 1) {
      ++row;
      return;
    }
    if (drawsGlyphs()) return;
    for (int i = 0; i + TextScreen::columns < cellCount; ++i) cells[i] = cells[i + TextScreen::columns];
    for (int i = cellCount - TextScreen::columns; i < cellCount; ++i) cells[i] = {' ', attribute()};
  }

  void emit(char c) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lineFeed();
    } else {
      if (!drawsGlyphs()) cells[row * TextScreen::columns + column] = {uint8_t(c), attribute()};
      if (++column == TextScreen::columns) {
        column = 0;
        lineFeed();
      }
    }
  }

  void write(const std::string& text) {
    for (char c : text) emit(c);
  }

  void clear() {
    cells.fill({' ', attribute()});
    column = 0;
    row = 0;
  }

  static uint8_t attribute() { return pc::machine().console.attribute; }
};

// The adapter's state outside the text screen and the cursor, to tell that nothing
// else was written.
struct AdapterState {
  std::array<uint8_t, pc::videoWindowBytes> videoWindow;
  pc::DacTable dac;
  uint8_t mode;

  static AdapterState of(const pc::Vga& vga) { return {vga.videoWindow, vga.dac.entries(), vga.mode}; }
};

void checkAgainst(const ConsoleModel& model, const AdapterState& before, bool glyphsAllowed) {
  const pc::Vga& vga = pc::machine().vga;
  FUZZ_CHECK(vga.cursorColumn >= 0 && vga.cursorColumn < TextScreen::columns);
  FUZZ_CHECK(vga.cursorRow >= 0 && vga.cursorRow < TextScreen::rows);
  FUZZ_CHECK(vga.cursorColumn == model.column && vga.cursorRow == model.row);
  for (int r = 0; r < TextScreen::rows; ++r) {
    for (int c = 0; c < TextScreen::columns; ++c) {
      FUZZ_CHECK(vga.textScreen.cell(c, r) == model.cells[r * TextScreen::columns + c]);
    }
  }
  FUZZ_CHECK(vga.mode == before.mode);
  FUZZ_CHECK(vga.dac.entries() == before.dac);
  if (!glyphsAllowed) FUZZ_CHECK(vga.videoWindow == before.videoWindow);
}

// A printf-style format made from fuzz bytes, with the text it must print. The i-th
// conversion of %d, %u or %s is turned into that of the i-th of six fixed arguments;
// later ones become "%%". Other characters after '%' stay as they are.
struct PrintCase {
  static constexpr const char* slots = "dusdus";
  std::string format;
  std::string expected;
  int16_t signedValues[2];
  uint16_t unsignedValues[2];
  std::string strings[2];

  explicit PrintCase(FuzzInput& input) {
    std::string raw = input.bytes(96).c_str();
    for (int i = 0; i < 2; ++i) {
      signedValues[i] = input.signedWord();
      unsignedValues[i] = input.word();
      strings[i] = input.bytes(40).c_str();
    }
    int slot = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if (c != '%' || i + 1 == raw.size()) {
        format += c;
        expected += c;
        continue;
      }
      char conversion = raw[++i];
      bool takesArgument = conversion == 'd' || conversion == 'u' || conversion == 's';
      if (conversion == '%' || (takesArgument && slot == 6)) {
        format += "%%";
        expected += '%';
      } else if (takesArgument) {
        char letter = slots[slot];
        format += '%';
        format += letter;
        int pair = slot / 3;
        if (letter == 'd') expected += std::to_string(signedValues[pair]);
        if (letter == 'u') expected += std::to_string(unsignedValues[pair]);
        if (letter == 's') expected += strings[pair];
        ++slot;
      } else {
        format += '%';
        format += conversion;
        expected += '%';
        expected += conversion;
      }
    }
  }

  void print() const {
    printText(format.c_str(), signedValues[0], unsignedValues[0], strings[0].c_str(), signedValues[1],
              unsignedValues[1], strings[1].c_str());
  }
};

void setMode(uint8_t mode) {
  Registers r;
  r.setAh(0x00);
  r.setAl(mode);
  callInterrupt(0x10, r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  pc::resetMachine();
  pc::Machine& m = pc::machine();
  m.console.attribute = input.byte();
  m.vga.cursorColumn = input.byte() % TextScreen::columns;
  m.vga.cursorRow = input.byte() % TextScreen::rows;
  ConsoleModel model;
  model.takeFrom(m.vga);

  for (int operation = 0; operation < 256 && !input.empty(); ++operation) {
    AdapterState before = AdapterState::of(m.vga);
    bool glyphsAllowed = ConsoleModel::drawsGlyphs();
    switch (input.byte() % 9) {
      case 0: {
        int16_t column = input.signedWord();
        int16_t row = input.signedWord();
        moveCursor(column, row);
        if (column >= 1 && column <= TextScreen::columns && row >= 1 && row <= TextScreen::rows) {
          model.column = column - 1;
          model.row = row - 1;
        }
        break;
      }
      case 1: {
        // Mostly near the screen, to reach its edges often.
        int16_t column = int16_t(input.byte() % 90 - 5);
        int16_t row = int16_t(input.byte() % 35 - 5);
        moveCursor(column, row);
        if (column >= 1 && column <= TextScreen::columns && row >= 1 && row <= TextScreen::rows) {
          model.column = column - 1;
          model.row = row - 1;
        }
        break;
      }
      case 2: {
        std::string text = input.bytes(255).c_str();
        writeText(text.c_str());
        model.write(text);
        break;
      }
      case 3: {
        PrintCase print(input);
        print.print();
        model.write(print.expected);
        break;
      }
      case 4: {
        char c = char(input.byte());
        writeChar(c);
        model.emit(c);
        break;
      }
      case 5:
        clearTextScreen();
        model.clear();
        break;
      case 6: setBiosTextOutput(input.byte() & 1); break;
      case 7: {
        uint8_t choice = input.byte();
        setMode(uint8_t(((choice & 1) ? pc::graphicsMode : pc::textMode) | (choice & 0x80)));
        model.takeFrom(m.vga);
        before = AdapterState::of(m.vga);
        break;
      }
      case 8: setCursorShape(input.signedWord()); break;
    }
    checkAgainst(model, before, glyphsAllowed);
  }
  return 0;
}
