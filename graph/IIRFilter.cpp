/*
 * Runs stereo audio through a stack of filter cascades and blends them while a new design takes
 * over. A parameter change reaches parameterValueChanged, which leads to updateCoefficients; that
 * puts a fresh cascade at the front of the crossfader's list, and processBlock later fades towards
 * it. Cascades that have finished fading go through a queue to the timer, which frees them. The
 * constructor installs the first cascade, and no later step empties the list, so processing can
 * rely on at least one being there. Where both locks are needed, the parent's is taken first and
 * the crossfader's second.
 */
#include "graph/IIRFilter.h"

#include "graph/AsyncSafe.h"
#include "graph/IIRCoefficientDesign.h"
#include "graph/ParameterText.h"
#include "graph/PlayableSamples.h"

#include <utility>

namespace kelp
{
namespace
{
// The order matches the FilterType values, so with this list the choice index and the type number
// are the same.
juce::Array<int> allEightTypes()
{
    return { IIRFilter::Peak, IIRFilter::LowPass, IIRFilter::HighPass, IIRFilter::BandPass,
             IIRFilter::LowPassButterworth, IIRFilter::HighPassButterworth, IIRFilter::LowShelf,
             IIRFilter::HighShelf };
}

// Small negative values are zeroed too: -0.004 shows as "0.00", not "-0.00".
juce::String signedGainText (float value, int)
{
    // Values closer to 0 than 0.01 never show with a sign.
    if (std::abs ((double) value * 100.0) < 1.0)
        value = 0.0f;

    return (value > 0.0f ? "+" : "") + juce::String (value, 2);
}
} // namespace

//==============================================================================
IIRFilter::Section::Section (Coefficients::Ptr c)
    : coefficients (std::move (c)),
      filters { juce::dsp::IIR::Filter<float> (coefficients), juce::dsp::IIR::Filter<float> (coefficients) }
{
}

// The two filters share one coefficient object but keep separate memories, one for each channel,
// so both have to be cleared.
void IIRFilter::Section::reset()
{
    filters[0].reset();
    filters[1].reset();
}

// Without sections the loop does nothing and the input stays as the output, which is what an empty
// band pass list relies on.
void IIRFilter::Cascade::process (float* const* channels, int numChannels, int numSamples)
{
    for (auto& section : sections)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            juce::dsp::AudioBlock<float> block (channels + ch, 1, (size_t) numSamples);
            section->filters[ch].process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    }
}

// Leaves the source untouched, because the crossfader feeds the same input to several cascades in
// turn. Only the first section reads the source; the later ones work in place on the destination.
void IIRFilter::Cascade::process (const float* const* source, float* const* destination, int numChannels, int numSamples)
{
    // There is no first section to carry the signal across here, so without the copy the
    // destination would keep its old contents.
    if (sections.empty())
    {
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::copy (destination[ch], source[ch], numSamples);
        return;
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        juce::dsp::AudioBlock<const float> in (source + ch, 1, (size_t) numSamples);
        juce::dsp::AudioBlock<float> out (destination + ch, 1, (size_t) numSamples);
        sections.front()->filters[ch].process (juce::dsp::ProcessContextNonReplacing<float> (in, out));
    }

    for (size_t s = 1; s < sections.size(); ++s)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            juce::dsp::AudioBlock<float> block (destination + ch, 1, (size_t) numSamples);
            sections[s]->filters[ch].process (juce::dsp::ProcessContextReplacing<float> (block));
        }
    }
}

void IIRFilter::Cascade::reset()
{
    for (auto& section : sections)
        section->reset();
}

//==============================================================================
void IIRFilter::CascadeCrossfader::updateIncrement()
{
    // At 48 kHz and 0.01 s the step is 1 / 480 per sample. Before preparation the real sample rate
    // is unknown, so the default step stays; prepareToPlay calls this again once the rate is set.
    if (isPrepared)
        crossFadeIncrement = (float) (1.0 / (crossFadeSeconds * spec.sampleRate));
}

void IIRFilter::CascadeCrossfader::retire (std::unique_ptr<Cascade> cascade)
{
    // Full only when the message thread has not run for a long while: the cascade is then
    // freed here, as the lesser harm against growing the storage on this thread.
    const auto slot = retiredQueue.write (1);

    // A single item never wraps around the ring, so the first block alone tells whether there was
    // room. The slot is published when the write scope ends, after the pointer has been moved in,
    // so the reader cannot see a half-filled slot.
    if (slot.blockSize1 == 1)
        retired[(size_t) slot.startIndex1] = std::move (cascade);
}

// Keeps only the newest design, at the front, and clears its memories. Clearing the gains as well
// keeps the rule that there is one gain fewer than there are cascades. With the processed flag
// down, the next design replaces this one instead of fading from it.
void IIRFilter::CascadeCrossfader::reset()
{
    const juce::ScopedLock sl (lock);

    while (cascades.size() > 1)
    {
        retire (std::move (cascades.back()));
        cascades.pop_back();
    }

    if (! cascades.empty())
        cascades.front()->reset();

    fadeGains.clear();
    processedSinceUpdate = false;
}

// The caller must hold the lock. The gain at index i belongs to the fade from cascade i + 1 to the
// newer cascade i. With gains 0.2 and 0.7 for three cascades, the output is 0.8 × (0.3 × oldest +
// 0.7 × middle) + 0.2 × newest.
void IIRFilter::CascadeCrossfader::process (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples)
{
    auto* const* io = buffer.getArrayOfWritePointers();

    if (cascades.size() == 1)
    {
        cascades.front()->process (io, numChannels, numSamples);
        processedSinceUpdate = true;
        return;
    }

    // Kept storage: no allocation unless a block is longer than the prepared maximum.
    inputCopy.setSize (2, numSamples, false, false, true);
    fadeScratch.setSize (2, numSamples, false, false, true);

    // The output is written over the buffer from the first cascade on, so the input has to be kept
    // for the others.
    for (int ch = 0; ch < numChannels; ++ch)
        inputCopy.copyFrom (ch, 0, buffer, ch, 0, numSamples);

    const auto* const* in = inputCopy.getArrayOfReadPointers();
    auto* const* scratch = fadeScratch.getArrayOfWritePointers();

    // Every cascade hears the same input; newer designs fade in over older ones, in order
    // of age.
    cascades.back()->process (in, io, numChannels, numSamples);

    // Going from old to new makes each step blend over the finished mix of the older cascades. It
    // also keeps the lower indices valid when an entry is erased below.
    for (int i = (int) cascades.size() - 2; i >= 0; --i)
    {
        cascades[(size_t) i]->process (in, scratch, numChannels, numSamples);

        for (int j = 0; j < numSamples; ++j)
        {
            // The step is added before the gain is used, so the first sample of a fade already
            // carries a little of the new design.
            const auto g = fadeGains[(size_t) i] + crossFadeIncrement;
            fadeGains[(size_t) i] = g;

            if (g >= 1.0f)
            {
                // From this sample on the newer cascade is heard alone, so the rest of the block
                // is copied: with 512 samples and j = 100, samples 100 to 511.
                for (int ch = 0; ch < numChannels; ++ch)
                    juce::FloatVectorOperations::copy (io[ch] + j, scratch[ch] + j, numSamples - j);

                // The older side of the fade and its gain must go together, or the remaining gains
                // would belong to the wrong pairs. The loop has to stop here, since the gain at
                // this index no longer exists or now belongs to another fade.
                retire (std::move (cascades[(size_t) i + 1]));
                cascades.erase (cascades.begin() + i + 1);
                fadeGains.erase (fadeGains.begin() + i);
                break;
            }

            for (int ch = 0; ch < numChannels; ++ch)
                io[ch][j] = (1.0f - g) * io[ch][j] + g * scratch[ch][j];
        }
    }

    processedSinceUpdate = true;
}

//==============================================================================
IIRFilter::IIRFilter()
    : IIRFilter (allEightTypes())
{
}

IIRFilter::IIRFilter (const juce::Array<int>& typesToOffer)
    : Processor (1, 1),
      allowedTypes (typesToOffer),
      cutoffRange (20.0f, 20000.0f, &logRangeFrom0To1, &logRangeTo0To1)
{
    jassert (! allowedTypes.isEmpty());

    {
        const juce::ScopedLock sl (crossfader.lock);
        crossfader.crossFadeSeconds = initialCrossFadeSeconds;
        // Erasing from a vector keeps its storage, so inserting a design allocates list space only
        // when more than eight cascades would overlap.
        crossfader.cascades.reserve (8);
        crossfader.fadeGains.reserve (8);
    }

    createParameters();

    for (auto* p : getParameters())
        p->addListener (this);

    // The parameters must exist before these two calls, which read their values.
    // updateCoefficients installs the first cascade, which prepareToPlay and the crossfader use
    // without checking for an empty list.
    updateEnabledParameters();
    updateCoefficients();
    startTimer (retiredReleaseMilliseconds);
}

IIRFilter::~IIRFilter()
{
    stopTimer();
    // Weak references to this filter turn null from here on, while its members still exist.
    masterReference.clear();

    // The parameters belong to the base class and are destroyed after this class's own part, so
    // they must not keep a pointer to it as a listener.
    for (auto* p : getParameters())
        p->removeListener (this);
}

// Builds only the parameters that some offered type uses; the pointers of the others stay null and
// are checked wherever they are read. For LowPassButterworth alone the mask is 1 | 2 = 3, which
// leaves out "q" and "gain". Each raw pointer is taken before ownership passes to the base class.
void IIRFilter::createParameters()
{
    int maskOfAllTypes = 0;

    for (auto type : allowedTypes)
        maskOfAllTypes |= getParameterMask (type);

    auto bypass = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false);
    bypassParameter = bypass.get();
    addParameter (bypass.release());

    if (allowedTypes.size() >= 2)
    {
        juce::StringArray names;

        // The names are added in the order of allowedTypes, because getCurrentType uses the choice
        // index as a position in that array.
        for (auto type : allowedTypes)
            names.add (getTypeName (type));

        auto type = std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "type", 1 }, "Type", names, 0);
        typeParameter = type.get();
        addParameter (type.release());
    }

    auto cutoff = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "cutoff", 1 }, "Cutoff", cutoffRange, 1000.0f,
        kelp::floatAttributes().withLabel ("Hz")
                                             .withStringFromValueFunction (&cutoffToText)
                                             .withValueFromStringFunction (&textToCutoff));
    cutoffParameter = cutoff.get();
    addParameter (cutoff.release());

    if ((maskOfAllTypes & slopeBit) != 0)
    {
        auto slope = std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "slope", 1 }, "Slope", juce::NormalisableRange<float> (6.0f, 60.0f, 6.0f, 1.0f), 12.0f,
            kelp::floatAttributes().withLabel ("dB/oct"));
        slopeParameter = slope.get();
        addParameter (slope.release());
    }

    if ((maskOfAllTypes & qBit) != 0)
    {
        // The skew puts Q 1 at mid-travel.
        auto q = std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "q", 1 }, "Q", juce::NormalisableRange<float> (0.1f, 10.0f, 0.0f, 0.28906482f), 1.0f,
            kelp::floatAttributes().withStringFromValueFunction (&threeDecimalText));
        qParameter = q.get();
        addParameter (q.release());
    }

    if ((maskOfAllTypes & gainBit) != 0)
    {
        auto gain = std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "gain", 1 }, "Gain", gainRange, 0.0f,
            kelp::floatAttributes().withLabel ("dB").withStringFromValueFunction (&signedGainText));
        gainParameter = gain.get();
        addParameter (gain.release());
    }

    // The skew puts 0.1 s at mid-travel.
    auto crossFadeTime = std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "crossFadeTime", 1 }, "Cross Fade Time",
        juce::NormalisableRange<float> (1.0f / 44100.0f, 0.5f, 0.0f, 0.43062803f), 0.05f,
        kelp::floatAttributes().withLabel ("seconds").withStringFromValueFunction (&threeDecimalText));
    crossFadeTimeParameter = crossFadeTime.get();
    addParameter (crossFadeTime.release());
}

//==============================================================================
juce::String IIRFilter::getTypeName (int type)
{
    switch (type)
    {
        case Peak:                return "Peak";
        case LowPass:             return "Low Pass";
        case HighPass:            return "High Pass";
        case BandPass:            return "Band Pass";
        case LowPassButterworth:  return "Low Pass Butterworth";
        case HighPassButterworth: return "High Pass Butterworth";
        case LowShelf:            return "Low Shelf";
        case HighShelf:           return "High Shelf";
        default:                  return "???";
    }
}

// Serves both createParameters, which joins the masks of the offered types, and
// updateEnabledParameters, which looks at the current type alone. Peak gives 1 | 4 | 8 = 13 and
// LowPass gives 1 | 2 | 4 = 7.
int IIRFilter::getParameterMask (int type)
{
    switch (type)
    {
        case Peak:
        case LowShelf:
        case HighShelf:           return cutoffBit | qBit | gainBit;
        case LowPass:
        case HighPass:
        case BandPass:            return cutoffBit | slopeBit | qBit;
        case LowPassButterworth:
        case HighPassButterworth: return cutoffBit | slopeBit;
        default:                  return cutoffBit;
    }
}

juce::String IIRFilter::cutoffToText (float value, int)
{
    // Rounding comes before the choice of unit, so 999.6 shows as "1.0k" and not as "1000".
    const auto v = juce::roundToInt (value);

    if (v >= 1000)
        return juce::String ((float) v / 1000.0f, 1) + "k";

    return juce::String (v);
}

float IIRFilter::textToCutoff (const juce::String& text)
{
    const auto value = numberFromText (text);
    // A k anywhere in the text scales the number, so an ending such as "kHz" counts as well.
    return text.containsAnyOf ("kK") ? value * 1000.0f : value;
}

int IIRFilter::getCurrentType() const
{
    if (typeParameter == nullptr)
        return allowedTypes.getFirst();

    // The index is a position in the offered list, not a FilterType: with HighPass and LowShelf on
    // offer, index 1 means LowShelf, whose value is 6.
    const auto index = juce::roundToInt (typeParameter->getIndex());
    return juce::isPositiveAndBelow (index, allowedTypes.size()) ? allowedTypes.getUnchecked (index) : Peak;
}

int IIRFilter::getNumCascades() const
{
    const juce::ScopedLock sl (crossfader.lock);
    return (int) crossfader.cascades.size();
}

int IIRFilter::getNumRetiredCascades() const
{
    return crossfader.retiredQueue.getNumReady();
}

void IIRFilter::releaseRetiredCascades()
{
    // The ready entries may wrap around the end of the ring, hence the two blocks. Their slots go
    // back to the writer only when this scope object ends, after the loops have emptied them.
    const auto ready = crossfader.retiredQueue.read (crossfader.retiredQueue.getNumReady());

    for (int i = 0; i < ready.blockSize1; ++i)
        crossfader.retired[(size_t) (ready.startIndex1 + i)].reset();

    for (int i = 0; i < ready.blockSize2; ++i)
        crossfader.retired[(size_t) (ready.startIndex2 + i)].reset();
}

void IIRFilter::timerCallback()
{
    releaseRetiredCascades();
}

double IIRFilter::getCrossFadeSeconds() const
{
    const juce::ScopedLock sl (crossfader.lock);
    return crossfader.crossFadeSeconds;
}

bool IIRFilter::isBypassed() const
{
    return bypassParameter->get();
}

int IIRFilter::bypassRampSamples() const
{
    // At 48 kHz this gives 0.05 × 48000 = 2400 samples.
    return (int) std::floor (bypassRampSeconds * sampleRate.load());
}

//==============================================================================
void IIRFilter::updateEnabledParameters()
{
    // With a single type the flags have nothing to follow: the parameters were created from that
    // type's own mask, so they all apply.
    if (typeParameter == nullptr)
        return;

    const auto mask = getParameterMask (getCurrentType());

    setParameterEnabled (cutoffParameter->getParameterIndex(), true);

    if (slopeParameter != nullptr)
        setParameterEnabled (slopeParameter->getParameterIndex(), (mask & slopeBit) != 0);

    if (qParameter != nullptr)
        setParameterEnabled (qParameter->getParameterIndex(), (mask & qBit) != 0);

    if (gainParameter != nullptr)
        setParameterEnabled (gainParameter->getParameterIndex(), (mask & gainBit) != 0);
}

// Reads the current values, designs, and then installs the result under both locks. Values of
// parameters that were not created fall back to a slope of 12, a Q of 1 and a gain of 0 dB.
void IIRFilter::updateCoefficients()
{
    IIRCoefficientDesign::Input input;
    input.type = getCurrentType();
    input.sampleRate = sampleRate.load();
    input.cutoff = cutoffParameter->get();
    input.slope = slopeParameter != nullptr ? slopeParameter->get() : 12.0f;
    input.q = qParameter != nullptr ? qParameter->get() : 1.0f;
    input.gainDecibels = gainParameter != nullptr ? gainParameter->get() : 0.0f;

    // Designing before the locks are taken keeps this work from holding up processBlock, which
    // waits for the same locks.
    const auto coefficients = IIRCoefficientDesign::design (input);

    {
        const ScopedParentLock sl (*this);

        auto cascade = std::make_unique<Cascade>();
        cascade->sections.reserve ((size_t) coefficients.size());

        // Repeated sections may share one coefficient object, yet each needs a Section of its own,
        // because the filter memories must stay separate along the cascade.
        for (auto& c : coefficients)
            cascade->sections.push_back (std::make_unique<Section> (c));

        const juce::ScopedLock cl (crossfader.lock);

        if (crossfader.isPrepared)
            cascade->reset();

        auto& cascades = crossfader.cascades;

        // Suppose A is running and has been heard. Design B then gives the list B, A with a gain
        // of 0. If C arrives before the next block, it takes B's place: the list is C, A, and the
        // gain carries on from where it was.
        if (cascades.empty())
        {
            cascades.push_back (std::move (cascade));
        }
        else if (crossfader.processedSinceUpdate)
        {
            cascades.insert (cascades.begin(), std::move (cascade));
            crossfader.fadeGains.insert (crossfader.fadeGains.begin(), 0.0f);
        }
        else
        {
            // The previous design was never heard: replace it, and let a fade already under
            // way continue towards the new one.
            crossfader.retire (std::exchange (cascades.front(), std::move (cascade)));
        }

        // Stays down until a block has gone through the crossfader. While the filter is fully
        // bypassed no block does, so repeated changes keep replacing the front cascade and the
        // list does not grow.
        crossfader.processedSinceUpdate = false;
    }

    sendChangeMessage();
}

//==============================================================================
void IIRFilter::parameterValueChanged (int parameterIndex, float)
{
    auto* parameter = getParameters()[parameterIndex];

    if (parameter == nullptr)
        return;

    if (parameter == bypassParameter)
    {
        {
            const ScopedParentLock sl (*this);
            const auto target = isBypassed() ? 0.0f : 1.0f;

            // Here 1 means filtered and 0 means dry. A report that leaves a settled gain where it
            // is starts nothing and keeps the cascades. A toggle during a ramp starts a
            // full-length ramp from the present gain.
            if (bypassGain.isSmoothing() || ! juce::approximatelyEqual (bypassGain.getCurrentValue(), target))
            {
                bypassGain.setTargetValue (target);

                // The filter comes back with cleared memories and a single cascade.
                if (! isBypassed())
                    crossfader.reset();
            }
        }

        sendChangeMessage();
        return;
    }

    if (parameter == crossFadeTimeParameter)
    {
        const ScopedParentLock sl (*this);
        const juce::ScopedLock cl (crossfader.lock);
        crossfader.crossFadeSeconds = crossFadeTimeParameter->get();
        // The step is shared by the fades, so those already running change speed as well. The
        // filter curve does not depend on this time, so no redesign follows.
        crossfader.updateIncrement();
        return;
    }

    if (parameter == typeParameter)
    {
        // Only the enabled flags wait for the message thread; the redesign below runs at once on
        // the calling thread.
        if (juce::MessageManager::existsAndIsCurrentThread())
            updateEnabledParameters();
        else
            callAsyncSafe (this, [] (IIRFilter* f) { f->updateEnabledParameters(); });
    }

    updateCoefficients();
}

//==============================================================================
void IIRFilter::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    const ScopedParentLock sl (*this);

    // The rate must be stored before the redesign, which reads it. updateCoefficients takes the
    // parent's lock again, so that lock has to be re-entrant.
    sampleRate = newSampleRate;
    updateCoefficients();

    {
        const juce::ScopedLock cl (crossfader.lock);
        crossfader.spec = { newSampleRate, (juce::uint32) juce::jmax (1, maximumBlockSize), 2 };
        crossfader.isPrepared = true;
        crossfader.updateIncrement();
        // On the first preparation the new cascade was built while isPrepared was still false and
        // so was not reset there.
        crossfader.cascades.front()->reset();

        const auto blockSize = juce::jmax (1, maximumBlockSize);
        crossfader.inputCopy.setSize (2, blockSize);
        crossfader.fadeScratch.setSize (2, blockSize);
    }

    // Drops the cascades designed for the previous rate, so playback starts on the new design
    // without a fade.
    crossfader.reset();
    dryCopy.setSize (2, juce::jmax (1, maximumBlockSize));

    // The ramp length is set first, then the gain jumps to its target, so playback does not open
    // with a bypass fade.
    bypassGain.reset (bypassRampSamples());
    bypassGain.setCurrentAndTargetValue (isBypassed() ? 0.0f : 1.0f);
}

void IIRFilter::reset()
{
    const ScopedParentLock sl (*this);

    crossfader.reset();
    bypassGain.reset (bypassRampSamples());
    bypassGain.setCurrentAndTargetValue (isBypassed() ? 0.0f : 1.0f);
}

void IIRFilter::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const ScopedParentLock sl (*this);

    const auto numChannels = juce::jmin (numFilteredChannels, buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    if (numChannels == 0 || numSamples == 0)
        return;

    // This comes before the dry copy and the filters. A non-finite sample in a recursive filter's
    // memory would otherwise spoil the output until the next reset.
    for (int ch = 0; ch < numChannels; ++ch)
        silenceUnplayableSamples (buffer.getWritePointer (ch), numSamples);

    // Read once for the whole block, because the ramp may end inside it. With 2400 ramp samples
    // and blocks of 512, the fifth block ramps for 352 samples and holds the target for the other
    // 160.
    const auto ramping = bypassGain.isSmoothing();

    if (ramping)
    {
        dryCopy.setSize (2, numSamples, false, false, true);

        for (int ch = 0; ch < numChannels; ++ch)
            dryCopy.copyFrom (ch, 0, buffer, ch, 0, numSamples);
    }

    // The filter has to keep running while it fades out, although the parameter already says
    // bypassed, since part of its output is still heard.
    if (ramping || ! isBypassed())
    {
        const juce::ScopedLock cl (crossfader.lock);
        crossfader.process (buffer, numChannels, numSamples);
    }

    if (ramping)
    {
        auto* const* out = buffer.getArrayOfWritePointers();
        const auto* const* dry = dryCopy.getArrayOfReadPointers();

        for (int i = 0; i < numSamples; ++i)
        {
            // Taken once per sample and used for both channels; advancing it per channel would
            // halve the ramp and give left and right different gains.
            const auto d = bypassGain.getNextValue();

            for (int ch = 0; ch < numChannels; ++ch)
                out[ch][i] = d * out[ch][i] + (1.0f - d) * dry[ch][i];
        }
    }
}
} // namespace kelp
