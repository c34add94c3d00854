#pragma once

#include "platform/DialogTemplate.h"

// What the dialog tests share: the program's resources with one more template, a small dialog of
// two edit boxes and two buttons on which the bubble and the dispatch are tried.
namespace dialogtest {

constexpr int kTestDialog = 300;
constexpr int kFirstEdit = 1001;
constexpr int kSecondEdit = 1002;
constexpr int kOtherButton = 1003;

extern const platform::Resources kResources;

} // namespace dialogtest
