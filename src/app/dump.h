// The shared state as one JSON object, for scripts (`dump`, `until`) and tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class Form;

// One field's value: its JSON text, and the text `until` compares with (a string without its
// quotes, anything else its JSON text).
struct DumpValue {
  std::string json;
  std::string plain;
};

// What a field's value is, so that a script's `until` can tell a bad value before it runs.
enum class DumpKind { Number, Text, Truth, List };

struct DumpField {
  const char* name;
  DumpValue (*value)(const Form&);
  DumpKind kind = DumpKind::Number;
};

// Every dumped field, in dump order.
const std::vector<DumpField>& dumpFields();
bool isDumpField(std::string_view name);
// The kind of a field's value; nothing for an unknown field.
std::optional<DumpKind> dumpFieldKind(std::string_view name);

// The whole object on one line.
std::string dumpJson(const Form& form);
// The text `until` compares with; nothing for an unknown field.
std::optional<std::string> dumpFieldText(const Form& form, std::string_view name);

// A JSON string literal: quotes, backslashes and control characters escaped, UTF-8 kept, and
// bytes that are not UTF-8 replaced by U+FFFD so the result always parses.
std::string jsonString(std::string_view utf8);
// A JSON number: integral values without a fraction, others with up to three decimals.
std::string jsonNumber(double value);

}  // namespace zel
