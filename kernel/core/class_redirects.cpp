#include "kernel/core/class_redirects.h"

#include <algorithm>
#include <iterator>

namespace Qev {

namespace {

// In the order in which the kernel services have always added them.
const ClassRedirectTable::Row kBlockRedirects[] = {
    {"kernel", "const_generator", "kernel", "int_const_generator"},
    {"epix", "Epix", "epix", "framegrabber"},
    {"base", "Alfa Filter", "base", "alpha_filter"},
    {"gpgpu", "cuda_host_to_device", "gpgpu", "host_to_cuda_device"},
    {"base", "body_parts_from_curvature", "QevGP", "body_parts_from_curvature"},
    {"base", "contourstolist", "QevGP", "contourstolist"},
    {"base", "filter_contour", "QevGP", "filter_contour"},
    {"TALM", "CorrelationsMatrix", "QevGP", "CorrelationsMatrix"},
    {"system", "image_pip", "base", "image_pip"},
    {"system", "jpeg-writer", "base", "write_image"},
    {"system", "video_file_reader", "system", "video-file-reader_ver_2"},
    {"system", "audio_file_reader", "system", "audio_file_reader_mmstream"},
    {"kernel", "all_inputs_changed", "base", "all_inputs_changed"},
    {"kernel", "list_iterate", "base", "list_iterate"},
    {"kernel", "extract_blob2d_int_info", "base", "extract_blob2d_info"},
    {"kernel", "extract_blob2d_double_info", "base", "extract_blob2d_info"},
    {"kernel", "labeled_set_extract_if", "base", "labelled_set_extract_if"},
    {"kernel", "list_remove_if", "base", "list_remove_if"},
    {"kernel", "point2d_generator", "base", "point2d_generator_int"},
    {"kernel", "point2d_generator_int", "base", "point2d_generator"},
    {"kernel", "ellipse2d_generator_int", "base", "ellipse2d_generator_int"},
    {"kernel", "get_ellispe2d_features_int", "base", "get_ellispe2d_features_int"},
    {"kernel", "get_ellipse2d_features_double", "base", "get_ellipse2d_features_double"},
    {"kernel", "get_point2d_coordinates_int", "base", "get_point2d_coordinates_int"},
    {"kernel", "get_point2d_coordinates_double", "base", "get_point2d_coordinates_double"},
    {"kernel", "get_size2d_fields_int", "base", "get_size2d_fields_int"},
    {"kernel", "get_size2d_fields_double", "base", "get_size2d_fields_double"},
    {"kernel", "get_vector2d_coordinates_int", "base", "get_vector2d_coordinates_int"},
    {"kernel", "get_vector2d_coordinates_double", "base", "get_vector2d_coordinates_double"},
    {"kernel", "line2d_generator_int", "base", "line2d_generator_int"},
    {"kernel", "rectangle2d_generator_int", "base", "rectangle2d_generator_int"},
    {"kernel", "rect2d_int_op", "base", "rect2d_int_op"},
    {"kernel", "rect2d_double_op", "base", "rect2d_double_op"},
    {"kernel", "rect3d_int_op", "base", "rect3d_int_op"},
    {"kernel", "rect3d_double_op", "base", "rect3d_double_op"},
    {"kernel", "concatenate_strings", "base", "concatenate_strings"},
    {"kernel", "extract_substring", "base", "extract_substring"},
    {"kernel", "format_date_as_string", "base", "format_date_as_string"},
    {"kernel", "format_time_as_string", "base", "format_time_as_string"},
    {"kernel", "format_generic_as_string", "base", "format_generic_as_string"},
    {"kernel", "format_double_as_string", "base", "format_double_as_string"},
    {"kernel", "doublematrix_to_file", "base", "doublematrix_to_file"},
    {"kernel", "intmatrix_to_file", "base", "intmatrix_to_file"},
    {"kernel", "sort_intmatrix", "base", "sort_intmatrix"},
    {"kernel", "sort_doublematrix", "base", "sort_doublematrix"},
    {"kernel", "remap_intmatrix", "base", "remap_intmatrix"},
    {"kernel", "remap_doublematrix", "base", "remap_doublematrix"},
    {"kernel", "list_create", "base", "list_create"},
    {"kernel", "list_extract", "base", "list_extract"},
    {"kernel", "labeled_set_size", "base", "labeled_set_size"},
    {"kernel", "labeled_set_extract", "base", "labeled_set_extract"},
    {"kernel", "list_size", "base", "list_size"},
    {"kernel", "bool_to_trigger", "base", "bool_to_trigger"},
    {"kernel", "extract_time_from_date", "base", "extract_time_from_date"},
    {"base", "Switch", "kernel", "switch"},
    {"base", "Delay", "kernel", "delay"},
    {"base", "MoveBoundingRect", "base", "move_image_roi"},
    {"base", "kohonenmap", "QevML", "kohonenmap"},
    {"base", "Impulsivity", "QevGP", "Impulsivity"},
    {"base", "KineticEnergyIndex", "QevGP", "KineticEnergyIndex"},
    {"base", "PeriodicityIndex", "QevGP", "PeriodicityIndex"},
    {"base", "rarityindex", "QevGP", "rarityindex"},
    {"base", "sampleentropy", "QevGP", "sampleentropy"},
    {"base", "smoothnessindex", "QevGP", "smoothnessindex"},
    {"base", "symmetryindex", "QevGP", "symmetryindex"},
    {"base", "trianglesymmetryindex", "QevGP", "trianglesymmetryindex"},
    {"kernel", "string_display", "system", "string_display"},
    {"kernel", "function_eval", "system", "function_evaluator"},
    {"kernel", "wake_on_lan", "system", "wake_on_lan"},
    {"kernel", "net_recv_udp", "system", "net_recv_udp"},
    {"kernel", "net_send_udp", "system", "net_send_udp"},
    {"kernel", "net_sender", "system", "net_sender"},
    {"kernel", "net_receiver", "system", "net_receiver"},
    {"base", "display_gdi", "system", "display_gdi"},
    {"base", "audio_display_gdi", "system", "audio_display_gdi"},
    {"base", "table_display_gdi", "system", "table_display_gdi"},
    {"base", "mouse_display_gdi", "system", "mouse_display_gdi"},
    {"base", "scalar_graph_display_gdi", "system", "scalar_graph_display_gdi"},
    {"base", "ActiveMQReceiver", "system", "ActiveMQReceiver"},
    {"base", "ActiveMQSender", "system", "ActiveMQSender"},
    {"system", "extract_blobs", "base", "extract_blobs"},
    {"base", "ExtracBlobs", "base", "extract_blobs"},
    {"base", "MatrixVideoDisplay", "base", "MatrixDisplay"},
    {"base", "EraseRepeat", "base", "remove_duplicates"},
    {"base", "track_multiple_blobs", "base", "select_multiple_tracked_blobs"},
    {"base", "get_point2d_coordinates_int", "base", "get_point2d_coordinates"},
    {"base", "point2d_generator_int", "base", "point2d_generator"},
    {"system", "blob_2d_int_matching", "base", "blob_2d_int_matching"},
    {"system", "blob_2d_double_matching", "base", "blob_2d_double_matching"},
    {"opencv", "Bayer2RBG", "base", "opencv_bayer_to_rgb"},
    {"opencv", "WriteFrame", "base", "opencv_avi_writer"},
    {"opencv", "Blur", "base", "opencv_image_blur"},
    {"base", "extract_blob2d_int_info", "base", "extract_blob2d_info"},
    {"base", "extract_blob2d_double_info", "base", "extract_blob2d_info"},
    {"system", "read-images-from-folder", "base", "read_image"},
    {"base", "labeled_set_size", "base", "container_size"},
    {"base", "list_size", "base", "container_size"},
    {"base", "Statistical Operation", "base", "statistical_operation"},
    {"base", "extract channel", "base", "extract_channel"},
    {"base", "labeled_set_extract_if", "base", "labelled_set_extract_if"},
    {"base", "labeled_set_extract", "base", "labelled_set_extract"},
    {"system", "image-morphological-op", "base", "image-morphological-op"},
    {"system", "audio_feature", "base", "audio_feature"},
    {"system", "client_osc", "base", "client_osc"},
    {"system", "server_osc", "base", "server_osc"},
    {"system", "logPolar", "base", "logPolar"},
    {"system", "mixing_channel", "base", "mixing_channel"},
    {"system", "audio_threshold", "base", "audio_threshold"},
    {"system", "net_recv_udp", "base", "recv"},
    {"system", "net_send_udp", "base", "send"},
    {"Holmvik_Base", "net_recv_udp2", "base", "recv"},
    {"Holmvik_Base", "net_send_udp2", "base", "send"},
    {"system", "image_generator", "base", "image_generator"},
    {"system", "image_convert", "base", "image_converter"},
    {"system", "image_baricenter", "base", "image_baricenter"},
    {"system", "image_optical_flow", "base", "image_optical_flow"},
    {"system", "image_boundingrect", "base", "image_boundingrect"},
    {"system", "image_change_interlace_mode", "base", "image_change_interlace_mode"},
    {"system", "image_compose_channels", "base", "image_compose_channels"},
    {"system", "image_extract_channel", "base", "image_extract_channel"},
    {"system", "image_get_roi", "base", "image_get_roi"},
    {"system", "image_set_roi", "base", "image_set_roi"},
    {"system", "image_fixed_filter", "base", "image_fixed_filter"},
    {"system", "image_histogram", "base", "image_histogram"},
    {"system", "image_probability_distribution", "base", "image_probability_distribution"},
    {"system", "image_merge", "base", "image_merge"},
    {"system", "image_median_filter", "base", "image_median_filter"},
    {"system", "image_statistics", "base", "image_statistics"},
    {"system", "image_mirror", "base", "image_mirror"},
    {"system", "image_rotate", "base", "image_rotate"},
    {"system", "int_matrix_to_image", "base", "int_matrix_to_image"},
    {"system", "double_matrix_to_image", "base", "double_matrix_to_image"},
    {"KINECT", "ZidaveVariDozivur", "RGB-D_Common", "UsersDataManager"},
    {"KINECT", "DrawKinectSkeleton", "RGB-D_Common", "Draw2DSkeleton"},
    {"KINECT", "KinectExtractor", "RGB-D_OpenNI", "OpenNIExtractor"},
    {"KINECT", "OniPlayer", "RGB-D_OpenNI", "OniPlayer"},
    {"Galdrin_Base", "3DSkeletonManipulator", "QevGP", "SkeletonManipulator-3D"},
    {"Galdrin_Base", "GestureSegmenter", "QevGP", "GestureSegmenter"},
    {"Galdrin_Base", "3DSymmetryIndex", "QevGP", "SymmetryIndex-3D"},
    {"Galdrin_Base", "TrajectoryFeatures-3D", "QevGP", "TrajectoryFeatures-3D"},
    {"Galdrin_Base", "TrajectoryFeatures-2D", "QevGP", "TrajectoryFeatures-2D"},
    {"Galdrin_Base", "TrajectoryFeatures", "QevGP", "TrajectoryFeatures"},
    {"Galdrin_Base", "DecisionByVoting", "QevML", "DecisionByVoting"},
    {"Galdrin_Base", "HistGenerator", "QevML", "HistGenerator"},
    {"Galdrin_Base", "SubSampler", "QevML", "SubSampler"},
};

const ClassRedirectTable::Row kDatatypeRedirects[] = {
    {"kernel", "size2d", "base", "size2d_int"},
    {"kernel", "point2d", "base", "point_2d_int"},
    {"kernel", "rect2d_int", "base", "roi2d_int"},
    {"kernel", "rect2d_double", "base", "roi2d_double"},
    {"base", "rect2d_int", "base", "roi2d_int"},
    {"base", "rect2d_double", "base", "roi2d_double"},
    {"kernel", "size2d_int", "base", "size2d_int"},
    {"kernel", "size2d_double", "base", "size2d_double"},
    {"kernel", "blob2d_int", "base", "blob2d"},
    {"kernel", "blob2d_double", "base", "blob2d"},
    {"kernel", "ecllipse_2d_int", "base", "ellipse_2d_int"},
    {"kernel", "ecllipse_2d_double", "base", "ellipse_2d_double"},
    {"kernel", "ellipse_2d_int", "base", "ellipse_2d_int"},
    {"kernel", "ellipse_2d_double", "base", "ellipse_2d_double"},
    {"kernel", "ecllipse_3d_int", "base", "ellipse_3d_int"},
    {"kernel", "ecllipse_3d_double", "base", "ellipse_3d_double"},
    {"kernel", "ellipse_3d_int", "base", "ellipse_3d_int"},
    {"kernel", "ellipse_3d_double", "base", "ellipse_3d_double"},
    {"kernel", "line_2d_int", "base", "line_2d_int"},
    {"kernel", "line_2d_double", "base", "line_2d_double"},
    {"kernel", "line_3d_int", "base", "line_3d_int"},
    {"kernel", "line_3d_double", "base", "line_3d_double"},
    {"kernel", "point_2d_int", "base", "point_2d_int"},
    {"kernel", "point_2d_double", "base", "point_2d_double"},
    {"kernel", "point_3d_int", "base", "point_3d_int"},
    {"kernel", "point_3d_double", "base", "point_3d_double"},
    {"kernel", "point_3D_int", "base", "point_3d_int"},
    {"kernel", "point_3D_double", "base", "point_3d_double"},
    {"kernel", "polyline_2d_int", "base", "polyline_2d_int"},
    {"kernel", "polyline_2d_double", "base", "polyline_2d_double"},
    {"kernel", "rectangle_2d_int", "base", "rectangle_2d_int"},
    {"kernel", "rectangle_2d_double", "base", "rectangle_2d_double"},
    {"kernel", "rectangle_3d_int", "base", "rectangle_3d_int"},
    {"kernel", "rectangle_3d_double", "base", "rectangle_3d_double"},
    {"kernel", "rectangle_3D_int", "base", "rectangle_3d_int"},
    {"kernel", "rectangle_3D_double", "base", "rectangle_3d_double"},
    {"kernel", "vector_2d_int", "base", "vector_2d_int"},
    {"kernel", "vector_2d_double", "base", "vector_2d_double"},
    {"kernel", "vector_3d_int", "base", "vector_3d_int"},
    {"kernel", "vector_3d_double", "base", "vector_3d_double"},
    {"kernel", "graphic_ecllipse_2d_int", "base", "graphic_ecllipse_2d_int"},
    {"kernel", "graphic_ecllipse_2d_double", "base", "graphic_ecllipse_2d_double"},
    {"kernel", "graphic_line_2d_int", "base", "graphic_line_2d_int"},
    {"kernel", "graphic_line_2d_double", "base", "graphic_line_2d_double"},
    {"kernel", "graphic_point_2d_int", "base", "graphic_point_2d_int"},
    {"kernel", "graphic_point_2d_double", "base", "graphic_point_2d_double"},
    {"kernel", "graphic_polyline_2d_int", "base", "graphic_polyline_2d_int"},
    {"kernel", "graphic_polyline_2d_double", "base", "graphic_polyline_2d_double"},
    {"kernel", "graphic_polygon_2d_int", "base", "graphic_polygon_2d_int"},
    {"kernel", "graphic_polygon_2d_double", "base", "graphic_polygon_2d_double"},
    {"kernel", "graphic_rectangle_2d_int", "base", "graphic_rectangle_2d_int"},
    {"kernel", "graphic_rectangle_2d_double", "base", "graphic_rectangle_2d_double"},
    {"base", "geometric_labeled_set_2d_int", "base", "geometric_labelled_set_2d_int"},
    {"base", "geometric_labeled_set_2d_double", "base", "geometric_labelled_set_2d_double"},
    {"system", "image", "base", "image"},
    {"system", "audio_buffer", "base", "audio_buffer"},
    {"system", "midi", "base", "midi"},
    {"system", "midibuffer", "base", "midibuffer"},
    {"system", "audio_fftbuffer", "base", "audio_fftbuffer"},
    {"base", "blob2d_double", "base", "blob2d"},
    {"base", "blob2d_int", "base", "blob2d"},
    {"gpgpu", "cg_image", "gpgpu", "opengl_cg_image"},
    {"KINECT", "K_User", "RGB-D_Common", "K_User"},
};

// ("base", "audio_threshold") is the single-channel threshold crossing
// detector of the base audio module, where the stored patches of the system
// catalog's id lead. The multi-channel threshold of the base module was
// stored under it too: its patches hold its channel output and its
// under-threshold count, which the detector has not.
const StoredFormRedirect kStoredForms[] = {
    {"base", "audio_threshold", "output_sample_channel", "base", "audio_threshold_multi"},
    {"base", "audio_threshold", "sample_offset_out", "base", "audio_threshold_multi"},
};

std::string StringFromNullable(const char* text) { return text ? text : ""; }

}  // namespace

ClassIdPair ClassRedirectTable::Redirect(ClassIdPair ids) const
{
    if (!m_oldClassIDs.count(ids.second))
        return ids;
    const auto found = m_table.find(ids);
    if (found == m_table.end())
        return ids;
    return found->second;
}

ClassRedirects::ClassRedirects() : m_blocks(kBlockRedirects), m_datatypes(kDatatypeRedirects) {}

ClassIdPair ClassRedirects::RedirectBlockClass(const char* catalogID, const char* classID) const
{
    ClassIdPair ids(StringFromNullable(catalogID), StringFromNullable(classID));
    // The frame-grabber catalog was once registered with a capital letter.
    if (ids.first == "Epix")
        ids.first = "epix";
    return m_blocks.Redirect(std::move(ids));
}

const StoredFormRedirect* ClassRedirects::FindStoredForm(const char* catalogID, const char* classID,
                                                         const char* pinID) const
{
    const ClassIdPair ids = RedirectBlockClass(catalogID, classID);
    const std::string pin = StringFromNullable(pinID);
    for (const StoredFormRedirect& row : kStoredForms)
        if (ids.first == row.catalogID && ids.second == row.classID && pin == row.pinID)
            return &row;
    return nullptr;
}

bool ClassRedirects::HasStoredForms(const char* catalogID, const char* classID) const
{
    const ClassIdPair ids = RedirectBlockClass(catalogID, classID);
    return std::any_of(std::begin(kStoredForms), std::end(kStoredForms), [&](const StoredFormRedirect& row) {
        return ids.first == row.catalogID && ids.second == row.classID;
    });
}

ClassIdPair ClassRedirects::RedirectDatatypeClass(const char* catalogID, const char* classID) const
{
    return m_datatypes.Redirect(ClassIdPair(StringFromNullable(catalogID), StringFromNullable(classID)));
}

}  // namespace Qev
