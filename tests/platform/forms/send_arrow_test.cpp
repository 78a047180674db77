#include "forms/send_arrow.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Only the four arrows' codes are arrows: every other code, the neighbours of 37-40 among them,
// goes to the form as the key it is.
TEST(ArrowOfKey, OnlyTheFourArrowCodesAreArrows) {
  EXPECT_EQ(ArrowOfKey(37), TArrow::Left);
  EXPECT_EQ(ArrowOfKey(38), TArrow::Up);
  EXPECT_EQ(ArrowOfKey(39), TArrow::Right);
  EXPECT_EQ(ArrowOfKey(40), TArrow::Down);
  for (int Code = 0; Code <= std::numeric_limits<Word>::max(); ++Code) {
    if (Code < VK_LEFT || Code > VK_DOWN) {
      EXPECT_FALSE(ArrowOfKey(static_cast<Word>(Code)).has_value()) << Code;
    }
  }
}

TEST(SendArrow, ReachesTheFormAsItsKeyEventsWithTheArrowsCode) {
  TForm Form(nullptr);
  std::vector<std::string> Received;
  Form.OnKeyDown = [&](TObject* Sender, Word& Key, TShiftState Shift) {
    EXPECT_EQ(Sender, &Form);
    Received.push_back("down " + std::to_string(Key) + " " + std::to_string(Shift));
  };
  Form.OnKeyUp = [&](TObject* /*Sender*/, Word& Key, TShiftState Shift) {
    Received.push_back("up " + std::to_string(Key) + " " + std::to_string(Shift));
  };
  SendArrow(Form, TArrow::Right, true, ssShift);
  SendArrow(Form, TArrow::Up, true);
  SendArrow(Form, TArrow::Right, false);
  SendArrow(Form, TArrow::Up, false, ssCtrl);
  EXPECT_EQ(Received, (std::vector<std::string>{"down 39 1", "down 38 0", "up 39 0", "up 38 4"}));
}

}  // namespace
