// The fixture page of the screenshots program for the rich content view and
// the paper frame: a document in the paper card and as a full page.
#pragma once

#include <QString>

namespace dravel::test {

// Writes the page's screenshots to `out`; gives the number of failures.
int richContentSheets(const QString& out);

}  // namespace dravel::test
