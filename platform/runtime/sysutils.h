// Run-time basics the game calls by their traditional names: the error base class and
// IntToStr.
#pragma once

#include <stdexcept>
#include <string>

// Base of every error the platform and the game raise. what() is the text shown to the user.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Integer;

// Decimal text of N, with a leading '-' for negatives ("kluc" + IntToStr(2) + ".bmp").
std::string IntToStr(Integer N);
