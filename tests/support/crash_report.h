// A test program that crashes says where: which test was running (or that
// they had all ended) and the stack, on standard error, before it dies of
// the same signal, so a crash seen once in a loaded run can be read later.
#pragma once

namespace dravel::test {

// Call in main after InitGoogleTest. Does nothing under the address
// sanitizer, whose own report is better.
void installCrashReport();

}  // namespace dravel::test
