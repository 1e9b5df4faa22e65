#pragma once
// Interfaces that the 2D and the 3D geometric objects of the lab library share:
// arithmetic with one scalar on every vertex, and the text and binary forms.
//
// The objects are templates over the coordinate type, instantiated for int and
// for double. In the int instance a double argument is truncated toward zero
// first and the operation runs in int arithmetic (wrapping on overflow, division
// truncating); in the double instance an int argument is converted to double.

namespace KRLibs {

// Each operation changes both (all three) coordinates v of every vertex the
// object visits (vertices 0 to the vertex count - 1 that it holds).
class IScalarArithOp {
 public:
  virtual void Add(double s) = 0;  // v + s
  virtual void Add(int s) = 0;
  virtual void Subtract(double s) = 0;  // v - s
  virtual void Subtract(int s) = 0;
  virtual void InverseSubtract(double s) = 0;  // s - v
  virtual void InverseSubtract(int s) = 0;
  virtual void Multiply(double s) = 0;  // v x s
  virtual void Multiply(int s) = 0;
  // v / s. A zero divisor (after the conversion) throws CKRLogicException before
  // any vertex changes.
  virtual void Divide(double s) = 0;
  virtual void Divide(int s) = 0;
  // s / v. Double instance: IEEE results; int instance: a zero coordinate throws
  // the division exception before any vertex changes.
  virtual void InverseDivide(double s) = 0;
  virtual void InverseDivide(int s) = 0;
  virtual void LimitToMaximum(double s) = 0;  // s when s < v, else v
  virtual void LimitToMaximum(int s) = 0;
  virtual void LimitToMinimum(double s) = 0;  // s when v < s, else v
  virtual void LimitToMinimum(int s) = 0;
  virtual void Set(double s) = 0;  // s
  virtual void Set(int s) = 0;

 protected:
  ~IScalarArithOp() = default;
};

// The text and binary forms of an object: what patch files store for the
// datatypes built on it. Text forms print every number in the C locale with
// "%6.2f" while two decimals hold it exactly (every int coordinate), otherwise
// with the fewest digits that read back as the same double; they read numbers
// in double precision, so a value comes back from its text as it went.
class ISerialize {
 public:
  // The text form, newly allocated; the caller releases it with free. Null only
  // when no memory is left.
  virtual char* WriteText() const = 0;
  // Reads a text form of the class. A text that does not hold the whole form
  // returns false and leaves the object as it was; an empty text returns true and
  // changes nothing; a null text returns false.
  virtual bool ReadText(const char* text) = 0;
  // Writes the binary form at the start of a buffer of GetBinarySize() bytes
  // (little-endian; nothing for classes without a binary form).
  virtual void WriteBinary(void* buffer) const = 0;
  // Reads the binary form from `size` bytes; false (object unchanged) when they
  // cannot hold it. Classes without a binary form return true and read nothing.
  virtual bool ReadBinary(const void* buffer, int size) = 0;
  // Bytes of the binary form; 0 for classes without one.
  virtual int GetBinarySize() const = 0;

 protected:
  ~ISerialize() = default;
};

}  // namespace KRLibs
