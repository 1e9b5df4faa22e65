#pragma once
// The texts of the exceptions that the 3D datatypes raise.
namespace Qev::messages_3d {

inline constexpr const char* kObjectAlreadyInitialized = "3D object has been already initialized.";
inline constexpr const char* kNoVertices = "Number of vertex of an tridimensional object must be greater than 0.\n";
inline constexpr const char* kNoVertexList = "Null pointer to a vertex list.\n";
inline constexpr const char* kObjectMemory = "Error when allocate memory for the Obj3D datatype";
inline constexpr const char* kIncompatibleObjects =
    "Objects have incompatible carateristics. The operation can not be done.\n";
inline constexpr const char* kFaceVertexArguments = "Function parameter out of bounds in CObj3DImpl::GetFaceVertex()";
inline constexpr const char* kFaceVertexIndex = "Vertex index out of bounds in CObj3DImpl::GetFaceVertex()";
inline constexpr const char* kFaceTexCoordArguments =
    "Function parameter out of bounds in CObj3DImpl::GetFaceTxtrCoord()";
inline constexpr const char* kFaceTexCoordIndex = "Face index out of bounds in CObj3DImpl::GetFaceTxtrCoord()";

}  // namespace Qev::messages_3d
