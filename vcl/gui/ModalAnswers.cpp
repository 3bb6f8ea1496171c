// The queue of answers for the modal windows, the fallback and the count of modal windows: the
// same on every window system.
#include <vcl/gui/ModalAnswers.h>

#include <deque>
#include <utility>

namespace vcl {
namespace {

std::deque<testing::TModalAnswer>& ModalAnswers() {
  static std::deque<testing::TModalAnswer> answers;
  return answers;
}

int ModalsRun = 0;

struct TFallback {
  testing::TModalAnswer Answer;
  int DelayMs = 5000;
};
TFallback& Fallback() {
  static TFallback fallback;
  return fallback;
}

}  // namespace

namespace testing {

void QueueModalAnswer(TModalAnswer Answer) { ModalAnswers().push_back(std::move(Answer)); }
int QueuedModalAnswers() { return static_cast<int>(ModalAnswers().size()); }
void ClearModalAnswers() { ModalAnswers().clear(); }
int ModalCount() { return ModalsRun; }

void SetModalFallback(TModalAnswer Answer, int DelayMs) {
  Fallback() = {std::move(Answer), DelayMs};
}

}  // namespace testing

TModalTurn TakeModalTurn(bool HasWindow) {
  ++ModalsRun;
  if (!HasWindow) return {};
  if (ModalAnswers().empty()) {
    // The fallback stays set for the windows after this one.
    if (!Fallback().Answer) return {};
    return {Fallback().Answer, Fallback().DelayMs, true};
  }
  TModalTurn turn{std::move(ModalAnswers().front()), 0, false};
  ModalAnswers().pop_front();
  return turn;
}

}  // namespace vcl
