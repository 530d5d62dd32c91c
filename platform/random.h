// The run-time pseudo-random generator. It is never seeded, so every program start draws the
// same sequence; the sequence is that of the classic linear congruential run-time generator.
#pragma once

namespace tc {

// The next number, 0 to 32767.
int RunTimeRandom();
// Back to the sequence's start (for tests that stand for a new program start).
void ResetRunTimeRandom();

}  // namespace tc
