// A fixture for tests of the main window's unit: its variables as a freshly started program
// has them, before and after every test.
#pragma once

#include <gtest/gtest.h>

#include "unit1.h"

class UnitState : public ::testing::Test {
 protected:
  UnitState() { Reset(); }
  ~UnitState() override { Reset(); }

 private:
  static void Reset() {
    Hra.reset();
    C = nullptr;
    Smer.clear();
    Tuk = 0;
  }
};
