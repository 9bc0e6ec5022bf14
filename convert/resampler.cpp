#include "resampler.h"

#include <soxr.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "parallel_work.h"

namespace {

constexpr int MAX_CHANNELS = 8;
// Output frames soxr hands over per call; the input is fed in steps of about
// the same length of time.
constexpr size_t OUTPUT_CHUNK_FRAMES = 8192;

bool RateInRange(unsigned rate) {
  return rate >= RESAMPLER_MIN_RATE && rate <= RESAMPLER_MAX_RATE;
}

// The checks both conversions make before any work: 1 when fromRate to
// toRate over channels channels can be converted.
int CheckConversion(int channels, unsigned fromRate, unsigned toRate, char *error) {
  if (channels < 1 || channels > MAX_CHANNELS) {
    snprintf(error, ERROR_TEXT_CAPACITY, "The resampler takes 1 to %d channels, not %d.", MAX_CHANNELS,
             channels);
    return 0;
  }
  if (fromRate == toRate) return 1;
  unsigned bad = RateInRange(fromRate) ? toRate : fromRate;
  if (!RateInRange(bad)) {
    snprintf(error, ERROR_TEXT_CAPACITY, "The sample rate %u Hz is outside %u to %u Hz.", bad,
             RESAMPLER_MIN_RATE, RESAMPLER_MAX_RATE);
    return 0;
  }
  return 1;
}

// Where the converted frames go: floats as they are, 16-bit samples rounded
// from the floats times Scale (into Samples, or a piece at a time through
// Piece to Sink), or nowhere, their extremes alone kept.
struct ResampleOutput {
  float *Floats;      // or null
  int16_t *Samples;   // or null
  double Scale;       // Samples: the factor of full scale (32768, times a gain)
  size_t Clipped;     // Samples: the values that rounded beyond the 16-bit range, held at its ends
  float Highest;      // neither: the highest value given, 0 or above
  float Lowest;       // neither: the lowest value given, 0 or below
  ResampledPieceSink Sink = nullptr;  // or null: the rounded samples go to it, through Piece
  void *Context = nullptr;            // Sink's
  int16_t *Piece = nullptr;           // PieceFrames frames of samples waiting for Sink
  size_t PieceFrames = 0;
  size_t PieceFilled = 0;             // frames of Piece filled
};

int16_t RoundScaled(float value, double scale, size_t *clipped) {
  // 32768 x the float is exact in a double: a scale of 32768 rounds as the
  // floats themselves would.
  const double scaled = (double)value * scale;
  if (scaled >= 32767.0) {
    if (scaled >= 32767.5) ++*clipped;
    return 32767;
  }
  if (scaled <= -32768.0) {
    if (scaled < -32768.5) ++*clipped;
    return -32768;
  }
  return (int16_t)std::lrint(scaled);
}

int16_t RoundSample(float value, ResampleOutput *output) { return RoundScaled(value, output->Scale, &output->Clipped); }

// Rounds frames (or silence when null) into the piece, handing each full
// piece to the sink.
void PutPieces(ResampleOutput *output, const float *frames, size_t count, int channels) {
  while (count > 0) {
    size_t take = output->PieceFrames - output->PieceFilled;
    if (take > count) take = count;
    int16_t *to = output->Piece + output->PieceFilled * (size_t)channels;
    const size_t values = take * (size_t)channels;
    for (size_t i = 0; i < values; i++) to[i] = frames != nullptr ? RoundSample(frames[i], output) : 0;
    if (frames != nullptr) frames += values;
    count -= take;
    output->PieceFilled += take;
    if (output->PieceFilled == output->PieceFrames) {
      output->Sink(output->Piece, output->PieceFilled, output->Context);
      output->PieceFilled = 0;
    }
  }
}

// Frames already rounded into the piece, handing each full piece to the
// sink.
void PutRoundedPieces(ResampleOutput *output, const int16_t *frames, size_t count, int channels) {
  while (count > 0) {
    size_t take = output->PieceFrames - output->PieceFilled;
    if (take > count) take = count;
    memcpy(output->Piece + output->PieceFilled * (size_t)channels, frames, take * (size_t)channels * sizeof(int16_t));
    frames += take * (size_t)channels;
    count -= take;
    output->PieceFilled += take;
    if (output->PieceFilled == output->PieceFrames) {
      output->Sink(output->Piece, output->PieceFilled, output->Context);
      output->PieceFilled = 0;
    }
  }
}

void PutFrames(ResampleOutput *output, size_t first, const float *frames, size_t count, int channels) {
  size_t offset = first * (size_t)channels;
  size_t values = count * (size_t)channels;
  if (output->Sink != nullptr) {
    PutPieces(output, frames, count, channels);
  } else if (output->Floats != nullptr) {
    if (frames != nullptr) {
      memcpy(output->Floats + offset, frames, values * sizeof(float));
    } else {
      for (size_t i = 0; i < values; i++) output->Floats[offset + i] = 0.0f;
    }
  } else if (output->Samples != nullptr) {
    for (size_t i = 0; i < values; i++) {
      output->Samples[offset + i] = frames != nullptr ? RoundSample(frames[i], output) : 0;
    }
  } else if (frames != nullptr) {
    for (size_t i = 0; i < values; i++) {
      if (frames[i] > output->Highest) output->Highest = frames[i];
      if (frames[i] < output->Lowest) output->Lowest = frames[i];
    }
  }
}

// Where soxr's input comes from: interleaved samples in memory, or frames
// read from a source into a window of many steps of input. soxr may take
// less than a step; the frames it left are kept in the window for the next,
// so that each frame is read once and in order (a mixed source counts its
// clips as it is read).
struct ResampleInput {
  const void *Samples = nullptr;         // or null
  const SampleSource *Source = nullptr;  // or null
  int16_t *Window = nullptr;             // Source: frames WindowFirst .. WindowFirst + WindowFrames - 1
  size_t WindowFirst = 0;
  size_t WindowFrames = 0;
  size_t WindowCapacity = 0;
  int Channels = 0;
};

// Frames the window reads from a source at a time at least: long reads
// let the mixer mix, and count its clips, on every processor.
constexpr size_t WINDOW_READ_FRAMES = (size_t)1 << 20;

int StartWindow(ResampleInput *in, size_t step, int channels) {
  const size_t capacity = step > WINDOW_READ_FRAMES ? step : WINDOW_READ_FRAMES;
  in->Window = (int16_t *)malloc(capacity * (size_t)channels * sizeof(int16_t));
  in->WindowFirst = 0;
  in->WindowFrames = 0;
  in->WindowCapacity = capacity;
  in->Channels = channels;
  return in->Window != nullptr;
}

// Frames first .. first + count - 1 of the source (count at most a step;
// first never below the last call's), or null when they cannot be read.
// The window reads ahead as far as it holds.
const int16_t *WindowAt(ResampleInput *in, size_t first, size_t count) {
  const size_t channels = (size_t)in->Channels;
  const size_t windowEnd = in->WindowFirst + in->WindowFrames;
  if (first >= in->WindowFirst && first + count <= windowEnd)
    return in->Window + (first - in->WindowFirst) * channels;
  size_t kept = 0;
  if (first >= in->WindowFirst && first < windowEnd) {
    kept = windowEnd - first;
    memmove(in->Window, in->Window + (first - in->WindowFirst) * channels, kept * channels * sizeof(int16_t));
  }
  in->WindowFirst = first;
  in->WindowFrames = kept;
  const size_t sourceFrames = in->Source->Frames;
  size_t fill = in->WindowCapacity - kept;
  if (fill > sourceFrames - (first + kept)) fill = sourceFrames - (first + kept);
  if (kept + fill < count) return nullptr;
  if (fill > 0 && !ReadSource(in->Source, first + kept, fill, in->Window + kept * channels)) return nullptr;
  in->WindowFrames = kept + fill;
  return in->Window;
}

// Runs soxr over the frames frames of in (interleaved, of inType) and puts
// exactly outFrames converted frames into output. soxr aligns its output
// with the input and, at the end, rings out its filter over silence, giving
// as many frames as ResampledFrames says; should it ever give another
// count, its output is cut or filled with silence to outFrames, so that
// ResampledFrames holds on every build.
int RunSoxrTogether(ResampleInput *in, soxr_datatype_t inType, size_t sampleBytes, size_t frames,
                    int channels, unsigned fromRate, unsigned toRate, size_t outFrames,
                    ResampleOutput *output, char *error) {
  soxr_io_spec_t io = soxr_io_spec(inType, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  // One thread: the same work, in the same order, on every run.
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t failure = nullptr;
  soxr_t soxr = soxr_create(fromRate, toRate, (unsigned)channels, &failure, &io, &quality, &runtime);
  if (soxr == nullptr) {
    snprintf(error, ERROR_TEXT_CAPACITY, "The resampler could not start: %s.", failure);
    return 0;
  }
  float *chunk = (float *)malloc(OUTPUT_CHUNK_FRAMES * (size_t)channels * sizeof(float));
  if (chunk == nullptr) {
    soxr_delete(soxr);
    snprintf(error, ERROR_TEXT_CAPACITY, "There is not enough memory to resample the sound.");
    return 0;
  }
  size_t inputStep = (size_t)((uint64_t)OUTPUT_CHUNK_FRAMES * fromRate / toRate) + 1;
  if (in->Source != nullptr && !StartWindow(in, inputStep, channels)) {
    free(chunk);
    soxr_delete(soxr);
    snprintf(error, ERROR_TEXT_CAPACITY, "There is not enough memory to resample the sound.");
    return 0;
  }
  const char *input = (const char *)in->Samples;
  size_t fed = 0;
  size_t done = 0;
  while (done < outFrames) {
    size_t length = fed < frames ? frames - fed : 0;
    if (length > inputStep) length = inputStep;
    // Past the input's end a null input asks soxr for the rest of its output.
    const char *next = nullptr;
    if (fed < frames && in->Source == nullptr) next = input + fed * (size_t)channels * sampleBytes;
    if (fed < frames && in->Source != nullptr) {
      next = (const char *)WindowAt(in, fed, length);
      if (next == nullptr) {
        snprintf(error, ERROR_TEXT_CAPACITY, "The sound could not be read to resample it.");
        free(in->Window);
        free(chunk);
        soxr_delete(soxr);
        return 0;
      }
    }
    size_t used = 0;
    size_t given = 0;
    failure = soxr_process(soxr, next, length, &used, chunk, OUTPUT_CHUNK_FRAMES, &given);
    if (failure != nullptr) {
      snprintf(error, ERROR_TEXT_CAPACITY, "The resampler failed: %s.", failure);
      free(in->Window);
      free(chunk);
      soxr_delete(soxr);
      return 0;
    }
    if (next != nullptr && used == 0 && given == 0) {
      // soxr takes input whenever it has room to give output: never here.
      snprintf(error, ERROR_TEXT_CAPACITY, "The resampler stopped before the end of the sound.");
      free(in->Window);
      free(chunk);
      soxr_delete(soxr);
      return 0;
    }
    fed += used;
    if (given > outFrames - done) given = outFrames - done;
    PutFrames(output, done, chunk, given, channels);
    done += given;
    if (next == nullptr && given == 0) break;
  }
  if (done < outFrames) PutFrames(output, done, nullptr, outFrames - done, channels);
  free(in->Window);
  free(chunk);
  soxr_delete(soxr);
  return 1;
}

// The input steps a round of RunSoxrByChannel takes at most, and the input
// frames of a round at most (within the window a source is read into).
constexpr size_t ROUND_STEPS = 32;
constexpr size_t ROUND_FRAMES = WINDOW_READ_FRAMES / 2;

// count samples of a channel, channels apart from from, into to.
template <typename Sample>
void Deinterleave(const char *from, size_t count, int channels, char *to) {
  const Sample *in = (const Sample *)(const void *)from;
  Sample *out = (Sample *)(void *)to;
  for (size_t i = 0; i < count; ++i) out[i] = in[i * (size_t)channels];
}

// One channel's soxr in a round: its calls' output and how much each took
// and gave.
struct ChannelRun {
  soxr_t Soxr = nullptr;
  std::vector<char> Input;    // a step of the channel's samples
  std::vector<float> Output;  // the round's chunks, OUTPUT_CHUNK_FRAMES apart
  size_t Used[ROUND_STEPS];
  size_t Given[ROUND_STEPS];  // held to the frames still wanted
  size_t Calls = 0;
  size_t Fed = 0;
  size_t Done = 0;
  size_t Clipped = 0;     // of the values it rounded
  bool Ended = false;     // soxr gave nothing more past the input's end
  bool Stalled = false;   // soxr took and gave nothing with input there
  soxr_error_t Failure = nullptr;
};

// work(c) for every channel c, on the caller and up to helpers threads.
void RunChannels(int channels, unsigned helpers, const std::function<void(size_t)> &work) {
  std::atomic<size_t> next(0);
  auto take = [&]() {
    for (size_t c = next++; c < (size_t)channels; c = next++) work(c);
  };
  std::vector<std::thread> team;
  for (unsigned t = 0; t < helpers; ++t) {
    try {
      team.emplace_back(take);
    } catch (...) {
      break;  // fewer threads: the others take the rest
    }
  }
  take();
  for (std::thread &thread : team) thread.join();
}

// RunSoxrTogether's conversion with each channel through a soxr of its
// own, the channels on the processors. soxr converts every channel apart,
// with the same arithmetic, so a channel alone gives the very values it
// gives beside the others; each channel's soxr is called exactly as the
// channels' shared one is (the same steps of input, the same room for
// output), a round of steps at a time between the threads' meetings, and
// the calls of all channels must agree in what they take and give. Rounded
// output is rounded by each channel's thread into the round's frames, which
// then go out in order.
int RunSoxrByChannel(ResampleInput *in, soxr_datatype_t inType, size_t sampleBytes, size_t frames,
                     int channels, unsigned fromRate, unsigned toRate, size_t outFrames,
                     ResampleOutput *output, char *error) {
  const size_t inputStep = (size_t)((uint64_t)OUTPUT_CHUNK_FRAMES * fromRate / toRate) + 1;
  size_t roundSteps = ROUND_FRAMES / inputStep;
  roundSteps = roundSteps < 1 ? 1 : roundSteps > ROUND_STEPS ? ROUND_STEPS : roundSteps;
  const bool rounded = output->Sink != nullptr || output->Samples != nullptr;
  soxr_io_spec_t io = soxr_io_spec(inType, SOXR_FLOAT32_I);
  soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  std::vector<ChannelRun> runs;
  std::vector<float> chunk;     // a call's frames, interleaved, where they are not rounded
  std::vector<int16_t> staged;  // the round's rounded frames, interleaved
  int ok = 1;
  try {
    runs.resize((size_t)channels);
    if (rounded) staged.resize(roundSteps * OUTPUT_CHUNK_FRAMES * (size_t)channels);
    else chunk.resize(OUTPUT_CHUNK_FRAMES * (size_t)channels);
    for (ChannelRun &run : runs) {
      run.Input.resize(inputStep * sampleBytes);
      run.Output.resize(roundSteps * OUTPUT_CHUNK_FRAMES);
    }
  } catch (...) {
    ok = 0;
  }
  if (ok && in->Source != nullptr && !StartWindow(in, roundSteps * inputStep, channels)) ok = 0;
  if (!ok) {
    free(in->Window);
    snprintf(error, ERROR_TEXT_CAPACITY, "There is not enough memory to resample the sound.");
    return 0;
  }
  soxr_error_t failure = nullptr;
  for (ChannelRun &run : runs) {
    if (ok) run.Soxr = soxr_create(fromRate, toRate, 1, &failure, &io, &quality, &runtime);
    if (ok && run.Soxr == nullptr) {
      snprintf(error, ERROR_TEXT_CAPACITY, "The resampler could not start: %s.", failure);
      ok = 0;
    }
  }
  const char *input = (const char *)in->Samples;
  const size_t frameBytes = (size_t)channels * sampleBytes;
  size_t fed = 0, done = 0;
  bool ended = false;
  // The helpers are held for the whole conversion, so that the encoder's
  // threads, which take what is spare, leave the channels theirs.
  const unsigned helpers = ok ? TakeThreads((unsigned)channels - 1) : 0;
  while (ok && done < outFrames && !ended) {
    // The round's input, interleaved: the frames its steps can take.
    size_t roundFrames = fed < frames ? frames - fed : 0;
    if (roundFrames > roundSteps * inputStep) roundFrames = roundSteps * inputStep;
    const char *round = nullptr;
    if (roundFrames > 0) {
      round = in->Source != nullptr ? (const char *)WindowAt(in, fed, roundFrames) : input + fed * frameBytes;
      if (round == nullptr) {
        snprintf(error, ERROR_TEXT_CAPACITY, "The sound could not be read to resample it.");
        ok = 0;
        break;
      }
    }
    const size_t roundFed = fed, roundDone = done;
    RunChannels(channels, helpers, [&](size_t c) {
      ChannelRun &run = runs[c];
      run.Fed = roundFed;
      run.Done = roundDone;
      run.Calls = 0;
      while (run.Calls < roundSteps && run.Done < outFrames) {
        size_t length = run.Fed < frames ? frames - run.Fed : 0;
        if (length > inputStep) length = inputStep;
        const char *next = nullptr;
        if (length > 0) {
          const char *from = round + (run.Fed - roundFed) * frameBytes + c * sampleBytes;
          if (sampleBytes == sizeof(int16_t)) Deinterleave<int16_t>(from, length, channels, run.Input.data());
          else Deinterleave<float>(from, length, channels, run.Input.data());
          next = run.Input.data();
        }
        size_t used = 0, given = 0;
        float *out = &run.Output[run.Calls * OUTPUT_CHUNK_FRAMES];
        run.Failure = soxr_process(run.Soxr, next, length, &used, out, OUTPUT_CHUNK_FRAMES, &given);
        if (run.Failure != nullptr) return;
        run.Stalled = next != nullptr && used == 0 && given == 0;
        if (run.Stalled) return;
        run.Fed += used;
        if (given > outFrames - run.Done) given = outFrames - run.Done;
        if (rounded) {
          int16_t *to = &staged[(run.Done - roundDone) * (size_t)channels + c];
          for (size_t i = 0; i < given; ++i)
            to[i * (size_t)channels] = RoundScaled(out[i], output->Scale, &run.Clipped);
        }
        run.Used[run.Calls] = used;
        run.Given[run.Calls++] = given;
        run.Done += given;
        run.Ended = next == nullptr && given == 0;
        if (run.Ended) return;
      }
    });
    for (const ChannelRun &run : runs) {
      if (run.Failure != nullptr) {
        snprintf(error, ERROR_TEXT_CAPACITY, "The resampler failed: %s.", run.Failure);
        ok = 0;
      } else if (run.Stalled) {
        // soxr takes input whenever it has room to give output: never here.
        snprintf(error, ERROR_TEXT_CAPACITY, "The resampler stopped before the end of the sound.");
        ok = 0;
      } else if (run.Calls != runs[0].Calls || run.Ended != runs[0].Ended ||
                 memcmp(run.Used, runs[0].Used, run.Calls * sizeof(size_t)) != 0 ||
                 memcmp(run.Given, runs[0].Given, run.Calls * sizeof(size_t)) != 0) {
        snprintf(error, ERROR_TEXT_CAPACITY, "The resampler's channels went apart.");
        ok = 0;
      }
      if (!ok) break;
    }
    if (!ok) break;
    const size_t roundGiven = runs[0].Done - roundDone;
    if (rounded && output->Sink != nullptr) {
      PutRoundedPieces(output, staged.data(), roundGiven, channels);
    } else if (rounded) {
      memcpy(output->Samples + roundDone * (size_t)channels, staged.data(),
             roundGiven * (size_t)channels * sizeof(int16_t));
    } else {
      size_t at = roundDone;
      for (size_t call = 0; call < runs[0].Calls; ++call) {
        const size_t given = runs[0].Given[call];
        for (int c = 0; c < channels; ++c) {
          const float *from = &runs[c].Output[call * OUTPUT_CHUNK_FRAMES];
          for (size_t i = 0; i < given; ++i) chunk[i * (size_t)channels + (size_t)c] = from[i];
        }
        PutFrames(output, at, chunk.data(), given, channels);
        at += given;
      }
    }
    done = runs[0].Done;
    fed = runs[0].Fed;
    ended = runs[0].Ended;
  }
  GiveBackThreads(helpers);
  for (const ChannelRun &run : runs) output->Clipped += run.Clipped;
  if (ok && done < outFrames) PutFrames(output, done, nullptr, outFrames - done, channels);
  free(in->Window);
  for (ChannelRun &run : runs)
    if (run.Soxr != nullptr) soxr_delete(run.Soxr);
  return ok;
}

// The conversion by channel where there are channels to spread and
// threads to spread them on, and a step of input is short enough for
// rounds of it; together otherwise.
int RunSoxr(ResampleInput *in, soxr_datatype_t inType, size_t sampleBytes, size_t frames,
            int channels, unsigned fromRate, unsigned toRate, size_t outFrames,
            ResampleOutput *output, char *error) {
  const size_t inputStep = (size_t)((uint64_t)OUTPUT_CHUNK_FRAMES * fromRate / toRate) + 1;
  if (channels > 1 && WorkThreads() > 1 && inputStep <= ROUND_FRAMES)
    return RunSoxrByChannel(in, inType, sampleBytes, frames, channels, fromRate, toRate, outFrames, output, error);
  return RunSoxrTogether(in, inType, sampleBytes, frames, channels, fromRate, toRate, outFrames, output, error);
}

}  // namespace

size_t ResampledFrames(size_t frames, unsigned fromRate, unsigned toRate) {
  if (fromRate == toRate || frames == 0) return frames;
  if (fromRate == 0) return 0;
  // Whole seconds and the rest apart, so that nothing overflows.
  uint64_t seconds = (uint64_t)frames / fromRate;
  uint64_t rest = (uint64_t)frames % fromRate;
  if (seconds > (UINT64_MAX - toRate) / (toRate == 0 ? 1 : toRate)) return SIZE_MAX;
  uint64_t result = seconds * toRate + (rest * toRate + fromRate / 2) / fromRate;
  if (result > SIZE_MAX) return SIZE_MAX;
  return (size_t)result;
}

int ResampleFloatSamples(const float *in, size_t frames, int channels, unsigned fromRate,
                         unsigned toRate, float *out, char *error) {
  if (!CheckConversion(channels, fromRate, toRate, error)) return 0;
  size_t outFrames = ResampledFrames(frames, fromRate, toRate);
  if (fromRate == toRate) {
    if (frames > 0) memcpy(out, in, frames * (size_t)channels * sizeof(float));
    return 1;
  }
  if (outFrames == 0) return 1;
  ResampleOutput output = {out, nullptr, 0.0, 0, 0.0f, 0.0f};
  ResampleInput input;
  input.Samples = in;
  return RunSoxr(&input, SOXR_FLOAT32_I, sizeof(float), frames, channels, fromRate, toRate, outFrames,
                 &output, error);
}

int ResampleSound(const ConvertedSound *in, unsigned rate, ConvertedSound *out, char *error) {
  return ResampleSoundScaled(in, rate, 1.0, out, nullptr, error);
}

int ResampleSoundScaled(const ConvertedSound *in, unsigned rate, double gain, ConvertedSound *out,
                        size_t *clipped, char *error) {
  if (clipped != nullptr) *clipped = 0;
  if (in == nullptr || (in->Samples == nullptr && in->Frames > 0)) {
    snprintf(error, ERROR_TEXT_CAPACITY, "There is no sound to resample.");
    return 0;
  }
  if (!CheckConversion(in->Channels, in->Rate, rate, error)) return 0;
  size_t outFrames = ResampledFrames(in->Frames, in->Rate, rate);
  size_t frameBytes = (size_t)in->Channels * sizeof(int16_t);
  int16_t *samples = nullptr;
  if (outFrames <= SIZE_MAX / frameBytes) {
    samples = (int16_t *)malloc(outFrames > 0 ? outFrames * frameBytes : 1);
  }
  if (samples == nullptr) {
    snprintf(error, ERROR_TEXT_CAPACITY, "There is not enough memory to resample the sound.");
    return 0;
  }
  if (in->Rate == rate) {
    if (in->Frames > 0) memcpy(samples, in->Samples, in->Frames * frameBytes);
  } else if (outFrames > 0) {
    ResampleOutput output = {nullptr, samples, 32768.0 * gain, 0, 0.0f, 0.0f};
    ResampleInput input;
    input.Samples = in->Samples;
    if (!RunSoxr(&input, SOXR_INT16_I, sizeof(int16_t), in->Frames, in->Channels, in->Rate,
                 rate, outFrames, &output, error)) {
      free(samples);
      return 0;
    }
    if (clipped != nullptr) *clipped = output.Clipped;
  }
  out->Samples = samples;
  out->Frames = outFrames;
  out->Channels = in->Channels;
  out->Rate = rate;
  return 1;
}

int CanResampleSound(const ConvertedSound *in, unsigned rate, char *error) {
  if (in == nullptr || (in->Samples == nullptr && in->Frames > 0)) {
    snprintf(error, ERROR_TEXT_CAPACITY, "There is no sound to resample.");
    return 0;
  }
  return CheckConversion(in->Channels, in->Rate, rate, error);
}

namespace {

// The pieces of ResampleSoundInPieces, from either kind of input.
int ResampleInputInPieces(ResampleInput *input, size_t frames, int channels, unsigned fromRate, unsigned rate,
                          double gain, size_t pieceFrames, ResampledPieceSink sink, void *context, size_t *clipped,
                          char *error) {
  const size_t outFrames = ResampledFrames(frames, fromRate, rate);
  if (outFrames == 0) return 1;
  if (pieceFrames == 0) pieceFrames = 1;
  if (pieceFrames > outFrames) pieceFrames = outFrames;
  int16_t *piece = (int16_t *)malloc(pieceFrames * (size_t)channels * sizeof(int16_t));
  if (piece == nullptr) {
    snprintf(error, ERROR_TEXT_CAPACITY, "There is not enough memory to resample the sound.");
    return 0;
  }
  ResampleOutput output = {nullptr, nullptr, 32768.0 * gain, 0, 0.0f, 0.0f};
  output.Sink = sink;
  output.Context = context;
  output.Piece = piece;
  output.PieceFrames = pieceFrames;
  int ok = RunSoxr(input, SOXR_INT16_I, sizeof(int16_t), frames, channels, fromRate, rate, outFrames, &output, error);
  if (ok && output.PieceFilled > 0) sink(piece, output.PieceFilled, context);
  free(piece);
  if (ok && clipped != nullptr) *clipped = output.Clipped;
  return ok;
}

// ResampledExtremes' conversion, from either kind of input, of rates that
// differ.
int InputExtremes(ResampleInput *input, size_t frames, int channels, unsigned fromRate, unsigned rate, float *highest,
                  float *lowest, char *error) {
  const size_t outFrames = ResampledFrames(frames, fromRate, rate);
  if (outFrames == 0) return 1;
  ResampleOutput output = {nullptr, nullptr, 0.0, 0, 0.0f, 0.0f};
  if (!RunSoxr(input, SOXR_INT16_I, sizeof(int16_t), frames, channels, fromRate, rate, outFrames, &output, error))
    return 0;
  *highest = output.Highest;
  *lowest = output.Lowest;
  return 1;
}

}  // namespace

int CanResampleSource(const SampleSource *in, unsigned rate, char *error) {
  return CheckConversion(in->Channels, in->Rate, rate, error);
}

int ResampleSoundInPieces(const ConvertedSound *in, unsigned rate, double gain, size_t pieceFrames,
                          ResampledPieceSink sink, void *context, size_t *clipped, char *error) {
  if (clipped != nullptr) *clipped = 0;
  if (!CanResampleSound(in, rate, error)) return 0;
  ResampleInput input;
  input.Samples = in->Samples;
  return ResampleInputInPieces(&input, in->Frames, in->Channels, in->Rate, rate, gain, pieceFrames, sink, context,
                               clipped, error);
}

int ResampleSourceInPieces(const SampleSource *in, unsigned rate, double gain, size_t pieceFrames,
                           ResampledPieceSink sink, void *context, size_t *clipped, char *error) {
  if (clipped != nullptr) *clipped = 0;
  if (!CheckConversion(in->Channels, in->Rate, rate, error)) return 0;
  ResampleInput input;
  input.Source = in;
  return ResampleInputInPieces(&input, in->Frames, in->Channels, in->Rate, rate, gain, pieceFrames, sink, context,
                               clipped, error);
}

int ResampledExtremes(const ConvertedSound *in, unsigned rate, float *highest, float *lowest, char *error) {
  *highest = 0.0f;
  *lowest = 0.0f;
  if (in == nullptr || (in->Samples == nullptr && in->Frames > 0)) {
    snprintf(error, ERROR_TEXT_CAPACITY, "There is no sound to resample.");
    return 0;
  }
  if (!CheckConversion(in->Channels, in->Rate, rate, error)) return 0;
  if (in->Rate == rate) {
    for (size_t i = 0; i < in->Frames * (size_t)in->Channels; ++i) {
      const float value = in->Samples[i] / 32768.0f;
      if (value > *highest) *highest = value;
      if (value < *lowest) *lowest = value;
    }
    return 1;
  }
  ResampleInput input;
  input.Samples = in->Samples;
  return InputExtremes(&input, in->Frames, in->Channels, in->Rate, rate, highest, lowest, error);
}

int ResampledSourceExtremes(const SampleSource *in, unsigned rate, float *highest, float *lowest, char *error) {
  *highest = 0.0f;
  *lowest = 0.0f;
  if (!CheckConversion(in->Channels, in->Rate, rate, error)) return 0;
  ResampleInput input;
  input.Source = in;
  return InputExtremes(&input, in->Frames, in->Channels, in->Rate, rate, highest, lowest, error);
}
