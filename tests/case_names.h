// Readable names for the cases of parameterised tests, so that the list of
// tests and a failure are read at a glance: a case is named after what its
// PrintTo writes, in letters and digits.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace testnames {

// Words as one name, with a capital where a new word begins.
struct Printed {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string name;
    bool word_start = false;
    for (const unsigned char c : ::testing::PrintToString(info.param)) {
      if (std::isalnum(c)) {
        name += static_cast<char>(word_start ? std::toupper(c) : c);
        word_start = false;
      } else {
        word_start = !name.empty();
      }
    }
    return name;
  }
};

// A sentence as one name: its letters and digits, each word begun with a
// capital ("a bind-mounted file" is ABindmountedFile).
struct Sentence {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string name;
    bool word_start = true;
    for (const unsigned char c : ::testing::PrintToString(info.param)) {
      if (std::isalnum(c)) name += static_cast<char>(word_start ? std::toupper(c) : c);
      word_start = c == ' ';
    }
    return name;
  }
};

// A name, a path or typed keys, their other characters spelt out:
// "a b.txt" is aBlankbDottxt, "^K<F7>" CtrlKF7.
struct Spelled {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string name;
    for (const unsigned char c : ::testing::PrintToString(info.param)) {
      if (std::isalnum(c)) {
        name += static_cast<char>(c);
        continue;
      }
      switch (c) {
        case ' ': name += "Blank"; break;
        case '.': name += "Dot"; break;
        case '/': name += "Slash"; break;
        case '\\': name += "Backslash"; break;
        case ':': name += "Colon"; break;
        case ';': name += "Semicolon"; break;
        case '^': name += "Ctrl"; break;
        case '<':
        case '>':
        case '-': break;  // around a key's name
        case '"': break;  // around a string
        default: name += "Char" + std::to_string(c); break;
      }
    }
    return name;
  }
};

}  // namespace testnames
