// How GoogleTest prints a case of a test's table: by its Name, in place of its bytes. A test
// file brings it into the namespace of its cases with `using test_support::PrintTo;`, where
// GoogleTest looks for a PrintTo beside the case's type (clang-tidy cannot see that use).
#pragma once

#include <ostream>

namespace test_support {

template <typename Case>
requires requires(const Case& Named, std::ostream& Out) { Out << Named.Name; }
void PrintTo(const Case& Named, std::ostream* Out) { *Out << Named.Name; }

}  // namespace test_support
