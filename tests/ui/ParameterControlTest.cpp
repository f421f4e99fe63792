/*
 * Checks how parameter values are compared, and that controls and processors can be deleted in
 * either order. The table controlKinds holds one maker per kind of control; each binds a fresh
 * control to a rig and returns it with its parameter's index and a function that uses it as a user
 * would. The deletion test runs three scenes for each maker: the control goes with a refresh
 * pending, the control goes while another thread automates, and the processor goes first.
 */
#include "support/ControlTestProcessor.h"
#include "support/MessageLoop.h"
#include "support/TestArt.h"
#include "support/TestDisplay.h"
#include "ui/DraggableParamValue.h"
#include "ui/SpriteKnob.h"
#include "ui/SpriteParamRadioButton.h"
#include "ui/SpriteParamToggleButton.h"
#include "ui/ValueEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <thread>

namespace
{
using namespace lumeno::test;
using P = lumeno::test::ControlTestProcessor;

// Two values and whether they count as equal; the test tries them in both orders.
struct Comparison
{
    float a, b;
    bool equal;
};

TEST (ParameterControl, ValuesCompareWithinFloatPrecisionByMagnitude)
{
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
    // The next float away from zero for either sign, as 2x lies further out than x: from -1 it
    // steps towards -2. It would not move from 0.
    const auto next = [] (float x) { return std::nextafter (x, 2.0f * x); };

    // Near 1 a float step is one epsilon, about 1.2e-7. Three steps at 7 are about 1.4e-6, more
    // than 7 epsilons, about 8.3e-7, so that pair differs. The infinities need care: a difference
    // of equal ones is NaN, and that of opposite ones is infinite, no larger than an infinite
    // tolerance.
    const Comparison cases[] = {
        { 0.25f, 0.25f, true },
        { 1.0f, next (1.0f), true },
        { -1.0f, next (-1.0f), true },          // the larger magnitude, not the larger value
        { -7.0f, next (next (next (-7.0f))), false },
        { 0.5f, 0.5001f, false },
        { 0.0f, 1.0e-39f, true },               // below the smallest normal float
        { 0.0f, 1.0e-30f, false },
        { infinity, infinity, true },
        { infinity, -infinity, false },
        { notANumber, notANumber, false },
        { notANumber, 0.0f, false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ParameterControl::approximatelyEqual (c.a, c.b), c.equal) << c.a << " and " << c.b;
        EXPECT_EQ (ParameterControl::approximatelyEqual (c.b, c.a), c.equal) << c.b << " and " << c.a;
    }
}

//==============================================================================
/** A control of one kind bound to the rig's parameter, and what a user might do with it. */
struct BoundControl
{
    // Owns the control, or the scene around it; resetting it is how the test deletes the control.
    std::unique_ptr<juce::Component> component;
    // Points into the component and dangles once that is reset.
    ParameterControl* control = nullptr;
    int parameterIndex = 0;
    // Holds a plain pointer to the control, so it may run only while the component lives.
    std::function<void()> use;
};

using ControlMaker = std::function<BoundControl (ControlRig&)>;

// Makers and not finished controls, because each scene needs a new control on a rig of its own.
const std::pair<const char*, ControlMaker> controlKinds[] = {
    { "knob", [] (ControlRig& rig)
      {
          registerTestArt();
          auto knob = std::make_unique<SpriteKnob>();
          knob->setSprite (testPrefix + "knob");
          knob->setParameter (rig.parameter (P::alpha), rig.reference.get());
          // Taken before the move empties the unique_ptr. The knob keeps its address on the heap,
          // so the pointer stays good for as long as the component.
          auto* k = knob.get();
          return BoundControl { std::move (knob), k, P::alpha, [k]
          {
              // A drag and then a key run, each begun and ended, so that both kinds of gesture are
              // tried without a processor.
              k->startedDragging();
              k->setValue (0.3, juce::sendNotificationSync);
              k->stoppedDragging();
              k->keyPressed (juce::KeyPress (juce::KeyPress::upKey));
              k->keyStateChanged (false);
          } };
      } },
    { "toggle", [] (ControlRig& rig)
      {
          auto button = std::make_unique<SpriteParamToggleButton>();
          button->setParameter (rig.parameter (P::power), rig.reference.get());
          auto* b = button.get();
          // triggerClick() only posts the click; it takes effect once the messages are drained.
          return BoundControl { std::move (button), b, P::power, [b] { b->triggerClick(); } };
      } },
    { "value box", [] (ControlRig& rig)
      {
          auto box = std::make_unique<EditableParamValue>();
          box->setParameter (rig.parameter (P::alpha), rig.reference.get());
          auto* b = box.get();
          return BoundControl { std::move (box), b, P::alpha, [b]
          {
              b->setText ("0.3", false);
              b->commitText();
          } };
      } },
    { "draggable value", [] (ControlRig& rig)
      {
          auto label = std::make_unique<DraggableParamValue>();
          label->setBounds (0, 0, 40, 15);
          label->setParameter (rig.parameter (P::alpha), rig.reference.get());
          auto* l = label.get();
          return BoundControl { std::move (label), l, P::alpha, [l]
          {
              // Used in both ways: dragged like a slider, then given typed text through its
              // editor.
              l->startedDragging();
              l->setValue (0.3, juce::sendNotificationSync);
              l->stoppedDragging();
              l->editor.setText ("0.7", false);
              l->editor.commitText();
          } };
      } },
    { "knob's value editor", [] (ControlRig& rig)
      {
          registerTestArt();

          // Gives the knob a parent before its value editor is created.
          struct KnobInParent : juce::Component
          {
              KnobInParent()
              {
                  addChildComponent (knob);
                  knob.createValueEditor (0, 0, testPrefix + "tooltip");
              }

              SpriteKnob knob;
          };

          auto scene = std::make_unique<KnobInParent>();
          scene->knob.setParameter (rig.parameter (P::alpha), rig.reference.get());
          // The control under test is the text box inside the knob's value editor, while the
          // component is the whole scene. Only the knob is bound here, not the box itself.
          auto* box = &scene->knob.getValueEditor()->editor;
          return BoundControl { std::move (scene), box, P::alpha, [box]
          {
              box->setText ("0.3", false);
              box->commitText();
          } };
      } },
    { "radio", [] (ControlRig& rig)
      {
          auto button = std::make_unique<SpriteParamRadioButton>();
          button->setParameter (rig.parameter (P::mode), rig.reference.get(), 2.0f);
          auto* b = button.get();
          return BoundControl { std::move (button), b, P::mode, [b] { b->triggerClick(); } };
      } },
};

TEST (ParameterControl, DeletingAControlOrItsProcessorFirstIsSafe)
{
    for (const auto& [kind, make] : controlKinds)
    {
        SCOPED_TRACE (kind);

        {
            // The control goes while a refresh for it is pending.
            ControlRig rig;
            auto bound = make (rig);
            // Marks the parameter from outside the message thread, so a refresh is still due when
            // the control goes.
            rig.hostSetsOnAnotherThread (bound.parameterIndex, 0.8f);
            bound.component.reset();
            // The temporary pointer reaches the one poller that the whole process shares. Its tick
            // must not call into the deleted control.
            juce::SharedResourcePointer<ParameterRefreshPoller>()->poll();   // the refresh tick
            ASSERT_TRUE (drainMessages());
        }

        {
            // The control goes while another thread keeps changing its parameter, as a host
            // automates while the window closes.
            ControlRig rig;
            auto bound = make (rig);
            const auto index = bound.parameterIndex;
            std::atomic<int> changes { 0 };
            std::atomic<bool> stop { false };

            std::thread host ([&]
            {
                // Alternates between 0 and 1, so each call brings a different value.
                for (int i = 0; ! stop; ++i, ++changes)
                    rig.hostSets (index, (float) (i & 1));
            });

            // Waits until the host thread is well under way before deleting. It is EXPECT and not
            // ASSERT, since returning here would destroy a thread that is not joined, which ends
            // the process.
            EXPECT_TRUE (pumpMessagesUntil ([&] { return changes > 100; }));
            bound.component.reset();
            const int changesAtDeletion = changes;
            // A hundred more changes after the deletion show that the host went on setting the
            // parameter with the control gone.
            EXPECT_TRUE (pumpMessagesUntil ([&] { return changes > changesAtDeletion + 100; }));
            stop = true;
            // Must come before the scope ends, as the thread uses the rig and both atomics by
            // reference.
            host.join();
        }

        {
            // The processor goes while the control is bound: it counts as unbound.
            ControlRig rig;
            auto bound = make (rig);
            rig.processor.reset();

            EXPECT_EQ (bound.control->getControlParameter(), nullptr);
            // Using, drawing and refreshing the control must all get by without the parameter it
            // was bound to.
            bound.use();
            snapshot (*bound.component, 1.0f);
            ASSERT_TRUE (drainMessages());   // the clicks
            juce::SharedResourcePointer<ParameterRefreshPoller>()->poll();
            bound.component.reset();
        }
    }
}
} // namespace
