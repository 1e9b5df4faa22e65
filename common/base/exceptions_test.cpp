// The exception family and the error-code space.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

#include "common/base/exceptions.h"
#include "common/base/system_error.h"
#include "common/base/win32.h"

TEST(CTQException, DescriptionTable) {
  struct Case {
    const CTQException& e;
    const char* text;
  };
  CTQException generic;
  CTQLogicException logic_null(nullptr), logic_abc("abc");
  CTQIndexException index(5, 0, 3), index_default;
  CTQCastException cast;
  CTQContainerException c0(0), c1(1), c2(2), c3(3), c7(7);
  CTQDeadlockException deadlock;
  CTQWrongStateException wrong;
  CTQMemoryException mem(4096), mem0;
  CTQNotImplException ni("Foo"), ni_null;
  CTQRuntimeException rt;
  CTQMathException math;
  CTQDivisionByZeroException div;
  CTQWin32Exception w32_unknown(0x1FFFFFFF);
  CTQCOMException com_unknown(static_cast<HRESULT>(0x8ABC1234u));
  const Case cases[] = {
      {generic, "<Generic Exception>"},
      {logic_null, "<Logic Exception>"},
      {logic_abc, "<Logic Exception>: \"abc\""},
      {index, "<Index Exception> Requested index: 5; Valid Boundaries: [0, 3]"},
      {index_default, "<Index Exception> Requested index: -1; Valid Boundaries: [0, 0]"},
      {cast, "<Cast Exception>"},
      {c0, "<Container Exception> Reason is ItemNotFound"},
      {c1, "<Container Exception> Reason is ItemAlreadyExists"},
      {c2, "<Container Exception> Reason is ContainerEmpty"},
      {c3, "<Container Exception> Reason is ContainerFull"},
      {c7, "<Container Exception> Reason is Undefined"},
      {deadlock, "<Deadlock Exception>"},
      {wrong, "<Wrong State Exception>"},
      {mem, "<Memory Exception> Requesting a 4096 bytes memory block"},
      {mem0, "<Memory Exception> Requesting a 0 bytes memory block"},
      {ni, "<Function Not Yet Implemented Exception> Function: Foo"},
      {ni_null, "<Function Not Yet Implemented Exception>"},
      {rt, "<Runtime Exception>"},
      {math, "<Mathematical Exception>"},
      {div, "<Divizion By Zero Exception>"},
      {w32_unknown, "<Win32 Exception> Unknown"},
      {com_unknown, "<COM Exception> Unknown"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.e.GetDescription(), c.text);
  EXPECT_EQ(index.GetIndex(), 5);
  EXPECT_EQ(index.GetLowBound(), 0);
  EXPECT_EQ(index.GetHighBound(), 3);
  EXPECT_EQ(c7.GetReason(), 7u);
  EXPECT_EQ(mem.GetSize(), 4096u);
}

TEST(CTQException, Win32TextWithoutLineBreak) {
  CTQWin32Exception e(ERROR_FILE_NOT_FOUND);
  EXPECT_STREQ(e.GetDescription(), "<Win32 Exception> The system cannot find the file specified.");
  EXPECT_EQ(e.GetErrorCode(), ERROR_FILE_NOT_FOUND);
  CTQCOMException com(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  EXPECT_STREQ(com.GetDescription(), "<COM Exception> Access is denied.");
}

TEST(CTQException, FormatDescriptionSmallBuffers) {
  CTQRuntimeException e;
  char buf[4] = {'x', 'x', 'x', 'x'};
  e.FormatDescription(buf, 0);
  EXPECT_EQ(buf[0], 'x');
  e.FormatDescription(buf, 1);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[1], 'x');
  e.FormatDescription(buf, 4);
  EXPECT_STREQ(buf, "<Ru");
}

TEST(CTQException, DescriptionCachedAndCut) {
  CTQLogicException e("m");
  const char* a = e.GetDescription();
  EXPECT_EQ(a, e.GetDescription());
  std::string longmsg(3000, 'a');
  CTQLogicException big(longmsg.c_str());
  EXPECT_EQ(std::strlen(big.GetDescription()), 1023u);
}

TEST(CTQException, CopiesOwnTheirTexts) {
  auto* a = new CTQLogicException("abc");
  ASSERT_NE(a->GetDescription(), nullptr);
  auto* b = new CTQLogicException(*a);
  EXPECT_NE(a->GetDescription(), b->GetDescription());
  EXPECT_STREQ(a->GetDescription(), b->GetDescription());
  EXPECT_NE(a->GetMessage(), b->GetMessage());
  delete a;
  EXPECT_STREQ(b->GetDescription(), "<Logic Exception>: \"abc\"");
  delete b;  // each text freed once (checked by the sanitizer build)
  CTQNotImplException n("f");
  CTQNotImplException m(n);
  EXPECT_NE(n.GetFunction(), m.GetFunction());
}

TEST(CTQException, CaughtByBase) {
  try {
    throw CTQIndexException(1, 2, 3);
  } catch (const CTQLogicException& e) {
    EXPECT_NE(std::strstr(e.GetDescription(), "Requested index: 1"), nullptr);
  }
}

TEST(CTQExceptionAggregator, HeaderAndNumberedLines) {
  CTQExceptionCollector c;
  c.ThrowIfAny();  // nothing collected: returns
  c.Add(CTQCastException());
  c.Add(CTQContainerException(2), "while reading");
  c.Add(CTQRuntimeException(), "");
  try {
    c.ThrowIfAny();
    FAIL();
  } catch (const CTQExceptionAggregator& a) {
    EXPECT_EQ(a.GetCount(), 3u);
    EXPECT_STREQ(a.GetDescription(),
                 "<Aggregated Exception> 3 exceptions occurred:\n"
                 "1 - <Cast Exception>\n"
                 "2 - <Container Exception> Reason is ContainerEmpty \"while reading\"\n"
                 "3 - <Runtime Exception>\n");
  }
  CTQExceptionCollector two;
  two.Add(CTQException());
  two.Add(CTQException());
  CTQExceptionAggregator agg(two);
  EXPECT_STREQ(agg.GetDescription(),
               "<Aggregated Exception> 2 exceptions occurred:\n1 - <Generic Exception>\n2 - <Generic Exception>\n");
  char small[60];
  agg.FormatDescription(small, sizeof small);
  EXPECT_STREQ(small, "<Aggregated Exception> 2 exceptions occurred:\n1 - <Generic ");
  char tiny[10];
  agg.FormatDescription(tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "<Aggregat");
}

TEST(ErrorCodes, TextsAndErrno) {
  EXPECT_EQ(tqc::GetSystemErrorText(ERROR_FILE_NOT_FOUND), "The system cannot find the file specified.\n");
  EXPECT_EQ(tqc::GetSystemErrorText(ERROR_INVALID_HANDLE), "The handle is invalid.\n");
  EXPECT_EQ(tqc::GetSystemErrorText(ERROR_INVALID_NAME),
            "The filename, directory name, or volume label syntax is incorrect.\n");
  EXPECT_EQ(tqc::GetSystemErrorText(ERROR_ENVVAR_NOT_FOUND),
            "The system could not find the environment option that was entered.\n");
  EXPECT_EQ(tqc::GetSystemErrorText(0x1FFFFFFF), "::FormatMessage failed");
  SetLastError(0);
  EXPECT_EQ(tqc::GetSystemErrorText(0), "");
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(tqc::GetSystemErrorText(0), "Access is denied.\n");
  EXPECT_STREQ(tqc::MakeSystemError(ERROR_INVALID_HANDLE).what(), "The handle is invalid.\n");
  EXPECT_EQ(qev::ErrorFromErrno(ENOENT), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(qev::ErrorFromErrno(EBADF), ERROR_INVALID_HANDLE);
  EXPECT_EQ(qev::ErrorFromErrno(EEXIST), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(qev::ErrorFromErrno(EACCES), ERROR_ACCESS_DENIED);
  EXPECT_EQ(qev::SetLastErrorFromErrno(ENAMETOOLONG), ERROR_FILENAME_EXCED_RANGE);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  // An errno with no Win32 counterpart keeps its own text.
  const DWORD c = qev::ErrorFromErrno(EPROTO);
  EXPECT_EQ(c, QEV_ERRNO_BASE | EPROTO);
  std::string t;
  EXPECT_TRUE(qev::GetErrorText(c, t));
  EXPECT_EQ(t, std::string(strerror(EPROTO)) + ".\n");
}

TEST(ErrorCodes, LastErrorIsPerThread) {
  SetLastError(ERROR_INVALID_NAME);
  DWORD seen = 1;
  std::thread([&] {
    seen = GetLastError();
    SetLastError(ERROR_BUSY);
  }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}
