#pragma once

// Default visibility on both sides: users are built with hidden visibility,
// and their references to this library's classes must stay external.
#define QXMSRL_API __attribute__((visibility("default")))
