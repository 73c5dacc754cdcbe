#pragma once

// The kinds of failure the stand-in reports to its clients. Every module returns its
// errors as zelvora::Error whose `code` is one of these; the HTTP edge turns them into
// the status and error body the hosted backend would send, in one table (fault.cpp).

#include <string>
#include <string_view>

#include "common/result.h"

namespace zelvora::backend {

enum class Fault : int {
  Internal = 1,
  ParseError,         // a query parameter or header that does not follow the grammar
  InvalidBody,        // a request body that is not the JSON expected
  UnknownTable,       // a table outside the exposed schema
  UnknownColumn,      // a column outside the table's columns
  UnknownRelation,    // an embedded resource that is not a child of the table
  UnknownBodyColumn,  // a written column outside the table's columns
  UnknownFunction,    // a procedure that does not exist (or not with these arguments)
  InvalidValue,       // a value that does not convert to the column's type
  NotNullViolation,
  UniqueViolation,
  ForeignKeyViolation,
  CheckViolation,
  NotSingleObject,  // one object asked for, zero or several rows found
  NotAcceptable,    // a media type this server does not produce
  RangeNotSatisfiable,
  MethodNotAllowed,
  Forbidden,     // the row rules refuse the operation
  Anonymous,     // signed-in only, and no session was given
  InvalidToken,  // a bearer token that does not verify
  TokenExpired,
  SessionEnded,  // a valid token of a session signed out (or of a removed user)
  Rejected,      // a business rule refused; the message starts with the upper-case code
  OutOfRange,    // a running figure would leave the range the devices count exactly in
  Busy,          // the database stayed locked
};

Error fault(Fault kind, std::string message);
Fault faultOf(const Error& error);

// What the client sees of an error: the HTTP status and the PostgREST-style code.
struct FaultReport {
  int status = 500;
  std::string code;
  std::string message;
};

FaultReport report(const Error& error);

}  // namespace zelvora::backend
