#include "product/LearnControls.h"

#include "vstgui/lib/events.h"

namespace vxm::barvox
{

bool toggleLearn(BarvoxController& c, const LearnKind& kind, const LearnKind& other)
{
    if ((c.*kind.listening)())
    {
        (c.*kind.cancel)();
        return false;
    }
    // The first controller to arrive would otherwise go to the other one.
    if ((c.*other.listening)())
        (c.*other.cancel)();
    return (c.*kind.start)() == Steinberg::kResultOk;
}

void followLearn(mfk::gui::Frame<BarvoxController>& f, BarvoxController& controller,
                 const LearnKind& kind, std::function<void()> show)
{
    BarvoxController* c = &controller;
    f.onKey(VSTGUI::VirtualKey::Escape,
            [c, kind, show]
            {
                if (!(c->*kind.listening)())
                    return false;
                (c->*kind.cancel)();
                show();
                return true;
            });
    show();
    f.onPoll(
        [c, kind, show]
        {
            // Only the processor sees the input: while learning, ask it what it has learned.
            if ((c->*kind.listening)())
                (c->*kind.ask)();
            show();
        });
}

} // namespace vxm::barvox
