// The A entry points decode their names from the ANSI code page (949 here) and then do and trace what
// their W forms do: the same lines bar the names.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <unistd.h>

#include "runtime/trace.h"
#include "user/tests/test_window.h"

namespace tw::test {

namespace tw::user {
namespace {

// Runs the calls with the trace going to a temporary file and returns its lines. The platform is
// reset first so that both runs start alike, and the process id in the file name keeps test
// processes running side by side apart.
std::vector<std::string> Traced(const std::function<void()>& calls) {
  test::ResetPlatform();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("textways-user-ansi-" + std::to_string(getpid()))).string();
  EXPECT_TRUE(trace::Open(path));
  calls();
  // The trace is closed before the file is read, so that the lines are complete. Lines starting
  // with "exit " are then left out, as they do not stand for a call.
  trace::Close();
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("exit ", 0) != 0) lines.push_back(line);
  std::remove(path.c_str());
  return lines;
}

TEST(UserAnsi, ClassAndWindowAnsiFormsTraceAndDoAsTheirWideForms) {
  ATOM wideAtom = 0, ansiAtom = 0;  // atoms are not reused, so the two differ
  // Some calls below are made without checking their result: they are there for their trace lines,
  // which the comparison at the end covers.
  const auto wide = [&] {
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DefWindowProcW;
    c.lpszClassName = u"창 class";
    ATOM atom = wideAtom = RegisterClassExW(&c);
    EXPECT_NE(atom, 0);
    EXPECT_EQ(RegisterClassExW(&c), 0);  // the name is taken
    c.cbSize = 0;
    RegisterClassExW(&c);
    RegisterClassExW(nullptr);
    EXPECT_EQ(CreateWindowExW(0, u"없는", u"제목", WS_POPUP, 1, 2, 3, 4, nullptr, nullptr, nullptr, nullptr), nullptr);
    // An integer in place of the name pointer selects a class by atom, so this covers the path on
    // which there is no string to decode.
    CreateWindowExW(0, reinterpret_cast<LPCWSTR>(uintptr_t{0x7FFF}), nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                    nullptr);
    EXPECT_TRUE(UnregisterClassW(u"창 class", nullptr));
    EXPECT_FALSE(UnregisterClassW(u"창 class", nullptr));
    // The class is already gone by now, so this passes an atom that no longer names one.
    UnregisterClassW(reinterpret_cast<LPCWSTR>(uintptr_t{atom}), nullptr);
  };
  // Must mirror the wide run call for call and argument for argument, since the two lists are
  // compared line by line.
  const auto ansi = [&] {
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "\xC3\xA2 class";
    ATOM atom = ansiAtom = RegisterClassExA(&c);
    EXPECT_NE(atom, 0);
    EXPECT_EQ(RegisterClassExA(&c), 0);
    c.cbSize = 0;
    RegisterClassExA(&c);
    RegisterClassExA(nullptr);
    EXPECT_EQ(CreateWindowExA(0, "\xBE\xF8\xB4\xC2", "\xC1\xA6\xB8\xF1", WS_POPUP, 1, 2, 3, 4, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    CreateWindowExA(0, reinterpret_cast<LPCSTR>(uintptr_t{0x7FFF}), nullptr, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                    nullptr);
    EXPECT_TRUE(UnregisterClassA("\xC3\xA2 class", nullptr));
    EXPECT_FALSE(UnregisterClassA("\xC3\xA2 class", nullptr));
    UnregisterClassA(reinterpret_cast<LPCSTR>(uintptr_t{atom}), nullptr);
  };
  std::vector<std::string> w = Traced(wide), a = Traced(ansi);
  // Four registrations, two creations and three unregistrations. The check stops the test if
  // tracing wrote nothing, as two empty lists would otherwise compare equal.
  ASSERT_EQ(w.size(), 9u);  // one line a call
  // An atom appears in two forms: in decimal as the result at the end of a line, and in hex as an
  // argument followed by a comma. Both are replaced, since the atoms of the two runs differ.
  const auto atomless = [](std::string line, ATOM atom) {
    line = std::regex_replace(line, std::regex("-> " + std::to_string(atom) + "$"), "-> ATOM");
    return std::regex_replace(line, std::regex(trace::Hex(atom) + ","), "ATOM,");
  };
  for (std::string& line : w) line = atomless(line, wideAtom);
  for (std::string& line : a) {
    line = atomless(line, ansiAtom);
    // The suffix is rewritten only directly after one of these three names and before the
    // parenthesis, so any other difference between the lines still fails the test.
    line = std::regex_replace(line, std::regex("(RegisterClassEx|CreateWindowEx|UnregisterClass)A\\("), "$1W(");
    line = std::regex_replace(line, std::regex("WNDCLASSEXA"), "WNDCLASSEXW");
  }
  EXPECT_EQ(a, w);
}

}  // namespace
}  // namespace tw::user

}  // namespace tw::test
