#pragma once
// What a thread of tThreadController runs.

class tThreadRunnable {
 public:
  virtual ~tThreadRunnable();
  virtual void run() = 0;
};
