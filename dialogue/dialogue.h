// The three questions to the operator and the reading of their answers. Answers are read the way
// scanf's "%s" and "%d" read them: leading white space is skipped, and whatever follows an answer
// stays pending for the next question, so several answers may be typed on one line.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/tez_char.h"

inline constexpr std::string_view kLogNamePrompt =
    "input file name (ex:vemo00_20140302103951.txt): \n";
inline constexpr std::string_view kModulePrompt = "select the module ( 0:id, 1:id+1): \n";
inline constexpr std::string_view kChannelPrompt = "specify the channel number (0~11): \n";

// Where answers come from: `read` returns the next character or kAnswerEnd, `unread` gives one
// character back for the next `read`.
inline constexpr int kAnswerEnd = -1;
struct AnswerSource {
  int (*read)(void* context);
  void (*unread)(void* context, int c);
  void* context;
};

// The console's standard input as an answer source.
AnswerSource ConsoleAnswers();

// Reads one token that ends at white space (left pending) or at the end of input. Returns false,
// leaving `name` untouched, when the input ends before a token. A zero character inside the token
// ends the name there, as it would end the C string it becomes; the rest of the token is consumed.
bool ReadNameAnswer(AnswerSource source, TezString& name);

// Reads an optionally signed decimal integer of any length and stores its value modulo 65,536
// ("-1" gives 65,535, "65539" gives 3). Returns false, leaving `value` untouched, when no digit
// follows: the character that is not a digit stays pending (a sign before it is consumed).
bool ReadNumberAnswer(AnswerSource source, std::uint16_t& value);
