#pragma once

// Default visibility on both sides: users are built with hidden visibility,
// and their references to this library's functions must stay external.
#define QXMSAI_API __attribute__((visibility("default")))
