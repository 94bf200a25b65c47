// The fixture page of the screenshots program for the rich content view and
// the paper frame: a document in the paper card and as a full page.
#pragma once

#include "tests/support/screenshot_support.h"

namespace dravel::test {

// Writes the page's screenshots through `shoot`.
void richContentSheets(ShotWriter& shoot);

}  // namespace dravel::test
