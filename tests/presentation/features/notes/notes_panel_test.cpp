#include <gtest/gtest.h>
TEST(NotesPanelPlaceholder, Builds) {}
