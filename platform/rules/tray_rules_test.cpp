/*
 * Checks the tip text, the fixed-size copy, the debounce and the message table. Times and messages
 * are passed in as plain values, so the tests need neither waiting nor a real window.
 */
#include "platform/rules/tray_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/rules/text.h"

namespace zelvora::platform {
namespace {

using std::chrono::milliseconds;

TEST(TrayTip, TrimsAndDefaults) {
  EXPECT_EQ(trayTipText("  Zelvora — الإصدار 2.0 \n"), "Zelvora — الإصدار 2.0");
  EXPECT_EQ(trayTipText(" \t"), "Zelvora — الإصدار 1.0");
  EXPECT_EQ(trayTipText(""), kDefaultTrayTip);
}

TEST(CopyUTF16Fixed, CopiesWithATerminatingZero) {
  std::array<char16_t, 128> field{};
  // Filling with x makes a missing terminator visible; a zeroed field would hide it.
  field.fill(u'x');
  copyUTF16Fixed(field, "Zelvora — الإصدار 1.0");
  const std::u16string expected = u"Zelvora — الإصدار 1.0";
  // Building the string from a pointer stops at the first zero, so this also checks where the text
  // ends.
  EXPECT_EQ(std::u16string(field.data()), expected);
  EXPECT_EQ(field[expected.size()], u'\0');
}

TEST(CopyUTF16Fixed, CutsALongTipTo127Units) {
  std::array<char16_t, 128> field{};
  field.fill(u'x');
  // 200 units go into a field of 128, where the last place is kept for the zero, leaving 127.
  copyUTF16Fixed(field, std::string(200, 'a'));
  EXPECT_EQ(std::u16string(field.data()), std::u16string(127, u'a'));
  EXPECT_EQ(field[127], u'\0');

  // The longest text that fits without a cut.
  copyUTF16Fixed(field, std::string(127, 'b'));
  EXPECT_EQ(std::u16string(field.data()), std::u16string(127, u'b'));
}

TEST(OpenDebounce, AcceptsRequestsAtLeast600msApart) {
  struct Case {
    std::vector<int> clicksMs;
    std::vector<bool> accepted;
  };
  // In the last row 400 is dropped, 800 is accepted because it is 800 ms after 0, and 1200 is
  // dropped because it is only 400 ms after 800.
  const Case cases[] = {
      {{0, 300}, {true, false}},             // two clicks 300 ms apart: one open
      {{0, 700}, {true, true}},              // 700 ms apart: two
      {{0, 599, 600}, {true, false, true}},  // measured from the last accepted one
      {{0, 400, 800, 1200}, {true, false, true, false}},
  };
  for (const auto& c : cases) {
    // A new object for each row, since the last accepted time would otherwise carry over.
    OpenDebounce debounce;
    // The starting point does not matter: the first request passes because nothing has been
    // accepted yet.
    const auto start = OpenDebounce::Clock::time_point{} + std::chrono::hours(1);
    for (std::size_t i = 0; i < c.clicksMs.size(); ++i) {
      EXPECT_EQ(debounce.Accept(start + milliseconds(c.clicksMs[i])), c.accepted[i])
          << "click at " << c.clicksMs[i];
    }
  }
}

TEST(TrayMessageAction, TableOfMessages) {
  // Stands in for the identifier that Windows hands out at run time; registered messages lie
  // between 0xC000 and 0xFFFF, away from the fixed ones.
  constexpr unsigned kTaskbarCreated = 0xC123;
  struct Case {
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
    TrayAction action;
  };
  // The numbers are written out instead of using the header's constants, so a changed constant
  // makes a row fail. 0x042A is 0x0400 + 42, the icon's callback, and 0x042B is the open request.
  const Case cases[] = {
      {kTaskbarCreated, 0, 0, TrayAction::AddIcon},
      {0x0002, 0, 0, TrayAction::DeleteIconAndEndLoop},
      {0x0010, 0, 0, TrayAction::DeleteIconAndDestroy},
      {0x0016, 1, 0, TrayAction::DeleteIconAndQuit},
      {0x0016, 0, 0, TrayAction::Ignore},
      {0x0111, 1001, 0, TrayAction::Open},
      {0x0111, 1002, 0, TrayAction::Quit},
      {0x0111, 0x0001'0000 | 1002, 0, TrayAction::Quit},  // high word: the notification code
      {0x0111, 1003, 0, TrayAction::Ignore},
      {0x042B, 0, 0, TrayAction::Open},
      {0x042A, 0, 0x0202, TrayAction::Open},
      {0x042A, 0, 0x0205, TrayAction::ShowMenu},
      {0x042A, 0, 0x0203, TrayAction::Ignore},  // double click
      {0x042A, 0, 0x0201, TrayAction::Ignore},  // button down
      {0x0200, 0, 0, TrayAction::Default},
      {0x0001, 0, 0, TrayAction::Default},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trayMessageAction(c.message, c.wParam, c.lParam, kTaskbarCreated), c.action)
        << std::hex << c.message << " " << c.wParam << " " << c.lParam;
  }
  // Without a registered message no message counts as the shell's restart.
  EXPECT_EQ(trayMessageAction(0, 0, 0, 0), TrayAction::Default);
}

}  // namespace
}  // namespace zelvora::platform
