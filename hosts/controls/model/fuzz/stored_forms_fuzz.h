#pragma once
// The stored-form half of the property model's fuzz target.
#include <cstdint>
#include <string>

// The compound kinds whose stored forms are fuzzed.
inline constexpr int kStoredFormKinds = 7;

// Loads the text as the stored form of the kind the selector picks, checks the
// result and sets a part to `number` afterwards. Aborts on a finding.
void CheckStoredForm(int selector, const std::string& text, std::int32_t number);
