#pragma once
// The sound layer's result codes and their texts, and the codes that the
// endpoint layer's (PortAudio's) errors stand for.
//
// The texts are those of the codes the devices report: an unknown code has
// the empty text, so that a failure without a known reason is told without
// one. PortAudio's errors map onto the codes as:
//   invalid device                       -> kNoDriver
//   device unavailable                   -> kAllocated
//   sample rate or sample format refused -> kBadFormat
//   out of memory                        -> kOutOfMemory
//   any other                            -> 0 (no code: the empty text)
#include <cstdint>
#include <string>

namespace Qev::directx {

using ResultCode = std::uint32_t;

namespace results {
inline constexpr ResultCode kOk = 0x00000000;
inline constexpr ResultCode kNoVirtualization = 0x0878000A;
inline constexpr ResultCode kUnsupported = 0x80004001;
inline constexpr ResultCode kNoInterface = 0x80004002;
inline constexpr ResultCode kGeneric = 0x80004005;
inline constexpr ResultCode kNoAggregation = 0x80040110;
inline constexpr ResultCode kAccessDenied = 0x80070005;
inline constexpr ResultCode kOutOfMemory = 0x8007000E;
inline constexpr ResultCode kInvalidParam = 0x80070057;
inline constexpr ResultCode kAllocated = 0x8878000A;
inline constexpr ResultCode kControlUnavailable = 0x8878001E;
inline constexpr ResultCode kInvalidCall = 0x88780032;
inline constexpr ResultCode kPriorityLevelNeeded = 0x88780046;
inline constexpr ResultCode kBadFormat = 0x88780064;
inline constexpr ResultCode kNoDriver = 0x88780078;
inline constexpr ResultCode kAlreadyInitialized = 0x88780082;
inline constexpr ResultCode kBufferLost = 0x88780096;
inline constexpr ResultCode kOtherAppHasPriority = 0x887800A0;
inline constexpr ResultCode kUninitialized = 0x887800AA;
inline constexpr ResultCode kBufferTooSmall = 0x887800B4;
inline constexpr ResultCode kVersion8Required = 0x887800BE;
inline constexpr ResultCode kSendLoop = 0x887800C8;
inline constexpr ResultCode kBadSendBufferGuid = 0x887800D2;
inline constexpr ResultCode kEffectsUnavailable = 0x887800DC;
inline constexpr ResultCode kObjectNotFound = 0x88781161;
}  // namespace results

// One row of the result-text table.
struct ResultText {
    ResultCode code;
    const char* text;
};

// The table, in ascending order of code (24 rows).
const ResultText* ResultTexts(std::size_t* count);

// The text of the code; empty for a code not in the table.
std::string GetDSoundErrorText(ResultCode code);

// The code an error of the endpoint layer stands for (0 for none of the
// mapped errors, and for no error).
ResultCode ResultOfEndpointError(int paError);

}  // namespace Qev::directx
