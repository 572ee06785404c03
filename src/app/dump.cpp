/*
 * Builds the JSON dump of the shared Form state from one static table of named fields. Each
 * field's function gives its value twice: as JSON text and as the plain text that `until` compares
 * with. dumpJson joins the JSON of the fields in table order, and dumpFieldText and dumpFieldKind
 * look up one field by name.
 */
#include "app/dump.h"

#include <cmath>
#include <cstdio>

#include "app/form.h"

namespace zel {

namespace {

// Numbers are compared by their JSON text, so an `until` value must read "2.5", not "2.50".
DumpValue number(double v) {
  std::string s = jsonNumber(v);
  return {s, s};
}
// The plain text is the raw string, with no quotes, no escapes and no U+FFFD.
DumpValue text(const std::string& s) {
  return {jsonString(s), s};
}
DumpValue boolean(bool b) {
  return b ? DumpValue{"true", "true"} : DumpValue{"false", "false"};
}

// Names the window's children that are present and visible, in the children's order. Plain text
// and JSON are the same, so `until` compares against text such as ["msgbx"] or [].
DumpValue visibleSurfaces(const Form& f) {
  std::string json = "[";
  for (const Surface* s : f.pf.window.children) {
    if (!s || !s->visible) continue;
    if (json.size() > 1) json += ',';
    json += jsonString(s->name);
  }
  json += ']';
  return {json, json};
}

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not valid UTF-8.
size_t utf8Length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  // Lead bytes 0xC0 and 0xC1 can only begin overlong forms, so starting at 0xC2 needs no code
  // point check when n is 2.
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  // Each continuation byte must be 10xxxxxx and adds six bits. E3 81 82 builds 0x3042 and gives 3,
  // while ED A0 80 builds 0xD800 and is refused below.
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

}  // namespace

// The table is built on the first call and shared by every lookup. Its order is the dump's order,
// and a field with no kind given is a Number.
const std::vector<DumpField>& dumpFields() {
  // One line per field; the names are the program's own.
  static const std::vector<DumpField> fields{
      {"RunMode", [](const Form& f) { return number(f.RunMode); }},
      {"EventNo", [](const Form& f) { return number(f.EventNo); }},
      {"TransitionNo", [](const Form& f) { return number(f.TransitionNo); }},
      {"SceneStep", [](const Form& f) { return number(f.SceneStep); }},
      {"SelectContext", [](const Form& f) { return number(f.SelectContext); }},
      {"InputKey", [](const Form& f) { return number(f.InputKey); }},
      {"KeyAnswer", [](const Form& f) { return number(f.KeyAnswer); }},
      {"MenuCursor", [](const Form& f) { return number(f.MenuCursor); }},
      {"SubMenuCursor", [](const Form& f) { return number(f.SubMenuCursor); }},
      {"CollectionColumn", [](const Form& f) { return number(f.CollectionColumn); }},
      {"CollectionRow", [](const Form& f) { return number(f.CollectionRow); }},
      {"CollectionExit", [](const Form& f) { return number(f.CollectionExit); }},
      {"AdultVariant", [](const Form& f) { return number(f.AdultVariant); }},
      {"FromMainMenu", [](const Form& f) { return number(f.FromMainMenu); }},
      {"BackToMainMenu", [](const Form& f) { return number(f.BackToMainMenu); }},
      {"SpeedClass", [](const Form& f) { return number(f.SpeedClass); }},
      {"GreetingSeen", [](const Form& f) { return number(f.GreetingSeen); }},
      {"StorySeen", [](const Form& f) { return number(f.StorySeen); }},
      {"FontChoice", [](const Form& f) { return number(f.FontChoice); }},
      {"FontOffsetX", [](const Form& f) { return number(f.FontOffsetX); }},
      {"FontOffsetY", [](const Form& f) { return number(f.FontOffsetY); }},
      {"BonusDrive", [](const Form& f) { return text(f.BonusDrive); }, DumpKind::Text},
      {"SettingsQuestion", [](const Form& f) { return number(f.SettingsQuestion); }},
      {"SettingsCursor", [](const Form& f) { return number(f.SettingsCursor); }},
      {"EffectKind", [](const Form& f) { return number(f.EffectKind); }},
      {"CreditsRow", [](const Form& f) { return number(f.CreditsRow); }},
      {"MusicPlaying", [](const Form& f) { return boolean(f.MusicPlaying); }, DumpKind::Truth},
      {"MusicRepeat", [](const Form& f) { return number(f.MusicRepeat); }},
      {"MusicFile", [](const Form& f) { return text(f.MusicFile); }, DumpKind::Text},
      {"LastSound", [](const Form& f) { return text(f.LastSound); }, DumpKind::Text},
      {"MessageText", [](const Form& f) { return text(f.MessageText); }, DumpKind::Text},
      {"TimerInterval", [](const Form& f) { return number(f.pf.total.interval()); }},
      {"Time", [](const Form& f) { return number(f.pf.now()); }},
      {"VisibleSurfaces", visibleSurfaces, DumpKind::List},
  };
  return fields;
}

// Searches by exact name, so if two fields had the same name the first would win.
std::optional<DumpKind> dumpFieldKind(std::string_view name) {
  for (const auto& field : dumpFields())
    if (name == field.name) return field.kind;
  return std::nullopt;
}

bool isDumpField(std::string_view name) {
  return dumpFieldKind(name).has_value();
}

std::string dumpJson(const Form& form) {
  std::string out = "{";
  for (const auto& field : dumpFields()) {
    if (out.size() > 1) out += ',';
    out += jsonString(field.name);
    out += ':';
    out += field.value(form).json;
  }
  out += '}';
  return out;
}

std::optional<std::string> dumpFieldText(const Form& form, std::string_view name) {
  for (const auto& field : dumpFields())
    if (name == field.name) return field.value(form).plain;
  return std::nullopt;
}

// Copies valid sequences of two to four bytes unchanged. An invalid byte becomes one U+FFFD and
// the walk moves on by one byte, so C3 followed by '(' gives U+FFFD and then "(".
std::string jsonString(std::string_view utf8) {
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    size_t n = utf8Length(utf8, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(utf8.substr(i, n));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += char(c);
    }
    i += n;
  }
  out += '"';
  return out;
}

// A value that is not finite has no JSON form and becomes null. Whole numbers smaller than 1e15 in
// size have no fraction. Other values get three decimals, and then trailing zeros and a bare point
// are cut, so 2.5 gives "2.5" and 0.9996 becomes "1.000" and then "1".
std::string jsonNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char buf[64];
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(buf, sizeof buf, "%.0f", value);
  } else {
    std::snprintf(buf, sizeof buf, "%.3f", value);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  }
  return buf;
}

}  // namespace zel
