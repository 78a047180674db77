/*
 * Checks that SendArrow calls the form's OnKeyDown when pressed is true and OnKeyUp when it is
 * false, by logging the calls in order.
 */
#include "forms/send_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
  // Right is 39 and Up is 38; ssShift prints as 1, ssCtrl as 4, and an omitted shift state as 0.
  SendArrow(Form, TArrow::Right, true, ssShift);
  SendArrow(Form, TArrow::Up, true);
  SendArrow(Form, TArrow::Right, false);
  SendArrow(Form, TArrow::Up, false, ssCtrl);
  EXPECT_EQ(Received, (std::vector<std::string>{"down 39 1", "down 38 0", "up 39 0", "up 38 4"}));
}

}  // namespace
