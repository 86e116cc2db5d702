// The scripted run that docs/writing-a-demo.md shows: its script, run on the guide's
// example demo, gives the exit status and the first text row that its transcript says.
// Every test of this program (the guide's own test of its demo too) runs the guide's
// copy of the demo, not a reader's program of the same name in build/bin.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ScriptRun.hpp"

namespace {

// Before any test runs: the guide's programs first.
const bool guideDemoFolderPreferred = [] {
  pctest::preferDemoFolder(GUIDE_DEMO_FOLDER);
  return true;
}();

std::string fileText(const std::string& name) {
  std::ifstream file(std::string(GUIDE_EXAMPLE_DIR) + "/" + name);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The lines that the transcript shows after the command line that starts with start.
std::vector<std::string> outputOf(const std::vector<std::string>& transcript, const std::string& start) {
  std::vector<std::string> output;
  bool inOutput = false;
  for (const std::string& line : transcript) {
    if (line.rfind("$ ", 0) == 0) {
      inOutput = line.rfind("$ " + start, 0) == 0;
    } else if (inOutput) {
      output.push_back(line);
    }
  }
  return output;
}

std::string withoutTrailingSpaces(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(GuideExampleTest, ScriptedRunGivesWhatTheTranscriptShows) {
  const std::string script = fileText("stars.script");
  const std::vector<std::string> transcript = linesOf(fileText("transcript"));
  ASSERT_FALSE(script.empty());

  const std::string runCommand = "PCSIM_SCRIPT=stars.script PCSIM_OUT=shots build/bin/" GUIDE_DEMO;
  std::vector<std::string> runOutput = outputOf(transcript, runCommand);
  ASSERT_EQ(runOutput.size(), 1u) << "the transcript shows no run of " << runCommand;
  std::vector<std::string> firstRow = outputOf(transcript, "head -1 shots/exit.txt");
  ASSERT_EQ(firstRow.size(), 1u) << "the transcript shows no first row of the exit snapshot";

  pctest::ScriptRun run = pctest::runDemo(GUIDE_DEMO, script);
  EXPECT_EQ("exit status " + std::to_string(run.exitStatus), runOutput[0]) << run.standardError;
  EXPECT_TRUE(run.hasSnapshot("sky"));
  EXPECT_EQ(withoutTrailingSpaces(run.snapshot("exit").textRow(1)), firstRow[0]);
}

}  // namespace
