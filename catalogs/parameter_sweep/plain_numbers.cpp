#include "catalogs/parameter_sweep/plain_numbers.h"

#include <initializer_list>

namespace Qev::plain_numbers {

namespace {

void Add(std::set<Key>& keys, const char* catalog, const char* classID, std::initializer_list<const char*> ids)
{
    for (const char* id : ids)
        keys.emplace(catalog, classID, id);
}

}  // namespace

const std::set<Key>& PlainNumbers()
{
    static const std::set<Key> plain = [] {
        std::set<Key> keys;
        const auto add = [&](const char* catalog, const char* classID, std::initializer_list<const char*> ids) {
            Add(keys, catalog, classID, ids);
        };
        // Values generated or compared, thresholds, gains, steps, ranges of
        // values, coordinates, angles, colours and their channels, line
        // thicknesses and ticks, times, periods, rates, frequencies, ports,
        // device and channel indexes, positions in what the block holds.
        add("3D", "GlDisplay", {"AxisScale", "ClipFar", "ClipNear", "GridScale", "gridDims"});
        add("3D", "Material3DGenerator", {"Shininess"});
        add("3D", "Obj3DGenerator", {"ObjAlpha"});
        add("3D", "Point3DGenerator", {"X", "Y", "Z"});
        for (const char* set : {"SpaceAddLabelledSetDouble", "SpaceAddLabelledSetInt"})
            add("3D", set, {"PointRadius", "PointAxisTickness", "DefaultAxisLenght", "DefaultPointsAlpha",
                            "DefaultBonesTickness", "DefaultBonesAlpha", "DefaultTriangleAlpha", "DefaultEllipseAlpha",
                            "DefaultRectanglesTickness", "DefaultRectanglesAlpha", "DefaultTrajectoriesTickness",
                            "DefaultTrajectoriesAlpha"});
        add("3D", "glDraw", {"AxisScale", "GridDims", "GridScale", "ZFar", "ZNear"});
        add("IDS", "IDSGberrab", {"exposure_time", "fps", "pixel_clock"});
        add("NationalInstruments", "USB6210", {"Sample Frequency", "max_range", "min_range"});
        add("QevGP", "1DemptyTrajectoryFeatures", {"Movement_Threshold", "Nominal_Frequency"});
        add("QevGP", "CrossRecurrencePlot", {"Epsilon"});
        add("QevGP", "EmptyTrajectoryGenerator", {"SamplingRate", "Thickness"});
        add("QevGP", "ExtractContours", {"MinNumOfPoints", "Thickness"});
        add("QevGP", "GeometricTrajectoryFromPoints", {"SamplingRate", "Thickness"});
        add("QevGP", "GestureSegmenter", {"Firing_Threshold", "Noise_Threshold", "head", "left_elbow", "left_foot", "left_hand", "left_hip", "left_knee", "left_shoulder", "neck", "right_elbow", "right_foot", "right_hand", "right_hip", "right_knee", "right_shoulder", "torso"});
        add("QevGP", "GetAverageCurvatue", {"NaNFrac", "NaNValue", "Radius"});
        add("QevGP", "GetPoint", {"Index"});
        add("QevGP", "HitCellDetector", {"XMax", "XMin", "YMax", "YMin"});
        add("QevGP", "Impulsivity", {"GesDur", "Threshold"});
        add("QevGP", "KineticEnergyIndex", {"KineticEnergyNominalFreq", "head", "left_ankle", "left_collar", "left_elbow", "left_fingertip", "left_foot", "left_hand", "left_hip", "left_knee", "left_shoulder", "left_wrist", "neck", "right_ankle", "right_collar", "right_elbow", "right_fingertip", "right_foot", "right_hand", "right_hip", "right_knee", "right_shoulder", "right_wrist", "torso", "waist"});
        add("QevGP", "MotionDuration", {"SamplingRate"});
        add("QevGP", "PeaksAnalysis", {"Threshold"});
        add("QevGP", "PeriodicityIndex", {"PeriodicityIndexThreshold"});
        add("QevGP", "PositionDependingPotentials", {"DecrementFactor", "IncrementFactor"});
        add("QevGP", "RecurrencePlot", {"Epsilon"});
        add("QevGP", "RegionDependingPotentials", {"DecrementFactor", "IncrementFactor"});
        add("QevGP", "SkeletonManipulator3D", {"Normalize_To"});
        add("QevGP", "TrajectoryFeatures-2D", {"Movement_Threshold", "Nominal_Frequency"});
        add("QevGP", "TrajectoryFeatures-3D", {"Movement_Threshold", "Nominal_Frequency"});
        add("QevGP", "TrajectoryFromPoints", {"SamplingRate", "Step", "Thickness"});
        add("QevGP", "body_parts_from_curvature", {"minimum_distance"});
        add("QevGP", "coarsegraining", {"coarsegrainingfactor"});
        add("QevGP", "filter_contour", {"sigma_value"});
        add("QevGP", "generalised_auto_correlation", {"epsilon", "parameter_tau_min", "parameter_tau_spread"});
        add("QevGP", "pixel_weight_quantity_of_motion", {"median_x", "median_y", "threshold"});
        add("QevGP", "quantity_of_motion", {"median_x", "median_y", "threshold"});
        add("QevGP", "sampleentropy", {"sampleentropym", "sampleentropyr"});
        add("QevGP", "smoothnessindex", {"3dcurvaturenanfrac", "3dcurvaturenanvalue", "3dcurvatureradius", "standard deviation threshold", "upperlimit", "velocitythreshold"});
        add("QevML", "HistGenerator", {"MaxValue", "MinValue"});
        add("QevML", "SVMTrain", {"C", "Coeff0", "Degree", "Epsilon", "Gamma", "LowerBound", "Nu", "UpperBound", "p"});
        add("QevML", "Stabilizer", {"NotRecValue", "Threshold"});
        add("QevML", "VectorRescaler", {"OutputHighBound", "OutputLowBound"});
        add("QevML", "probabilisticclassifier", {"raritynumberinputid"});
        add("RGB-D_Common", "Draw2DSkeleton", {"Points_Alpha", "Points_Dimension", "Skeleton_Alpha", "Skeleton_Thickness"});
        add("RGB-D_Common", "UsersDataManager", {"Remotion_Timeout"});
        add("RGB-D_DepthSense", "DepthSenseExtractor", {"Color_Brightness", "Color_Contrast", "Color_Hue", "Color_Saturation", "Depth_FPS", "Image_FPS", "Ir_Illumination_Level"});
        add("RGB-D_DepthSense", "IisuExtractor", {"CentroidsNumber", "Confidence_Threshold", "DepthFPS", "SkeletonSmoothing"});
        add("RGB-D_KinectSdk", "KinectExtractorSDK", {"Motor_angle"});
        add("RGB-D_OpenNI", "OniPlayer", {"Confidence_Threshold", "MaxDistance", "MinArea", "NominalFrequency", "Playback_Speed", "SkeletonSmmothing"});
        add("RGB-D_OpenNI", "OpenNIExtractor", {"Confidence_Threshold", "MaxDistance", "MinArea", "Motor_angle", "SkeletonSmmothing"});
        add("RGB-D_OpenNI2.0", "OniPlayer2", {"Confidence_Threshold", "GoToFrame", "Playback_Speed", "SkeletonSmoothing"});
        add("RGB-D_OpenNI2.0", "OpenNI20Extractor", {"Confidence_Threshold", "Depth_FPS", "Image_FPS", "SkeletonSmoothing"});
        add("Steinberg", "gain", {"param0", "param1", "param2"});
        add("Varlo", "QualisysTSVWriter", {"analog_freq", "first_frame_number", "frequency"});
        add("Varlo", "qualisys_rtprotocol_decoder", {"custom_frame_rate", "subframe_sampling_rate"});
        add("Varlo", "qualisys_smpte_decoder", {"custom_frame_rate", "subframe_sampling_rate"});
        add("Varlo", "qualisys_smpte_encoder", {"custom_frame_rate", "subframe_sampling_rate"});
        add("Varlo", "smpte_decoder", {"custom_frame_rate", "time_code_track"});
        add("Varlo", "smpte_encoder", {"custom_frame_rate", "time_code"});
        add("Varlo", "timecode_generator", {"time_code"});
        add("base", "AlfaFilter", {"AlfaFilter"});
        add("base", "BlobSubRegionsId", {"arm_percentage", "armsmaxthresholdparameter", "armsminthresholdparameter", "legsoffsetparameter", "legssearchparameter"});
        add("base", "CAccumulator", {"initial_value", "long_step", "max_value", "min_value", "step"});
        add("base", "ClockGenerator", {"AbsoluteTime", "Period", "Phase"});
        add("base", "Counter", {"Begin", "CustomReset", "End", "Step"});
        add("base", "Counter Sample by Energy", {"threshold"});
        add("base", "Demux", {"StatiDemux", "TimeDemux"});
        add("base", "Display", {"DisplayNDD"});
        add("base", "DrawGraph", {"Max", "Min"});
        add("base", "Envelope", {"C", "R"});
        add("base", "FIRFilter", {"FIRCutOff1Frequency", "FIRCutOff2Frequency", "ResetCycles", "ResetValue"});
        add("base", "FaceDetection", {"Flags", "MinNeighboors", "ScaleFactor"});
        add("base", "Foreground_Detection", {"Detection", "Frame", "UpdBGProp", "UpdBGRef", "change_all", "change_quant", "change_use", "distortion", "value_all", "value_quant", "value_use"});
        add("base", "GeneratorBufferAudio", {"amplitude_form", "frequence_form", "offsetform", "phase"});
        add("base", "GetItem", {"ColNumber", "RowNumber"});
        add("base", "Good_Features", {"minimum_distance", "quality_level"});
        add("base", "GrayToColor", {"blu", "green", "red"});
        add("base", "IndexCompareInVector", {"CompareValue"});
        add("base", "LKTracker", {"Distance_tresh", "Level", "Minimum_distance", "Quality_Level", "parameter_lost_points"});
        add("base", "Lukas_Kanade_Tracker", {"LostPoints", "level", "max_distance", "quality_level", "rate"});
        add("base", "MagicMirror", {"diablo", "fish", "neutral", "vortex"});
        add("base", "MatrixDisplay", {"A", "H", "Max", "Min", "S", "V"});
        add("base", "MatrixProgressDouble", {"time_multiple", "time_single"});
        add("base", "MatrixProgressInt", {"time_multiple", "time_single"});
        add("base", "MaxInVector", {"ParamIndex"});
        add("base", "MessageFilter", {"Bite 1 Val", "Bite 2 Val", "Channel"});
        add("base", "MessageGenerator", {"Byte 1", "Byte 2"});
        add("base", "Monostable", {"ParameterDuration"});
        add("base", "Motionless", {"ParameterDeltaX", "ParameterDeltaY", "ParameterDuration"});
        add("base", "MultipleRescale", {"end_input_00", "end_input_01", "end_output_00", "end_output_01", "start_input_00", "start_input_01", "start_output_00", "start_output_01"});
        add("base", "NFDiff", {"RefFreq"});
        add("base", "Quantizer", {"step"});
        add("base", "RandomGenerator", {"MaxOutput", "MinOutput"});
        add("base", "RePresentation", {"frequency", "time"});
        add("base", "ReadMidi", {"Periodic", "Velocity"});
        add("base", "RemoveShapeDouble", {"par_area", "par_height"});
        add("base", "RemoveShapeInt", {"par_area", "par_height"});
        add("base", "Rescale", {"param_end_range_input", "param_end_range_output", "param_start_range_input", "param_start_range_output"});
        add("base", "RotateObject2D", {"RotationAngle"});
        add("base", "SI-1280", {"black_offset", "camera-id", "column_offset", "exposure", "rolling_shutter_window"});
        add("base", "ScaleObject2D", {"ScalingFactorX", "ScalingFactorY"});
        add("base", "SetItem", {"ColNumber", "RowNumber", "Value"});
        add("base", "SignalGenerator", {"SamplingFrequency", "SignalAmplitude", "SignalFrequency", "SignalOffset", "SignalPhase"});
        add("base", "Split", {"param_pos"});
        add("base", "ThresholdCrossing", {"Threshold"});
        add("base", "TranslateObject2D", {"DX", "DY"});
        add("base", "VectorGenerator", {"Start", "Step"});
        add("base", "VectorRemapper", {"HighBound", "LowBound"});
        add("base", "WMVReader", {"duration", "start_time"});
        add("base", "WMVWriter", {"compression_rate", "video_input_fps"});
        add("base", "aiffreader", {"num_samples_per_sec"});
        add("base", "audio_feature", {"channel"});
        add("base", "audio_threshold", {"channel", "sample_offset", "threshold"});
        add("base", "audio_threshold_multi", {"sample_offset", "sample_offset_out", "threshold"});
        add("base", "audioswitch", {"maximum switching value", "minimum switching value"});
        add("base", "background_subtraction_korvale", {"probability_threshold", "shadow_alpha", "shadow_beta"});
        add("base", "bg_brightness_cromaticity_distortion", {"dark_color_detection_rate", "detection_rate", "tau_alpha_1", "tau_alpha_2", "tau_alpha_low", "tau_cd", "tau_cd_correction_percentage"});
        add("base", "bouncing_ball", {"acceleration", "delta_t", "detach_velocity", "energy_loss", "floor_level", "frames_no_grab", "roof_level"});
        add("base", "buffer_size_multiplier", {"param_times"});
        add("base", "camera_correction", {"R_F_C", "R_S_C", "T_F_C", "T_S_C", "X_FOCAL", "Y_FOCAL"});
        add("base", "canny_edge_detector", {"High", "Low"});
        add("base", "centroids_calc", {"alpha"});
        add("base", "circular_hough_transform", {"accumulator_threshold", "canny_threshold", "maximum_radius", "min_distance", "minimum_radius", "resolution"});
        add("base", "cochleogram", {"gain"});
        add("base", "concatenate_strings_to_multiple_lines", {"first_character"});
        add("base", "draw_filled_shapes", {"alpha", "tickness"});
        add("base", "draw_text", {"alpha", "strikeout_alpha", "strikeout_tickness"});
        add("base", "ellipsoid_3d", {"epsilon"});
        add("base", "extract_blobs", {"distance"});
        add("base", "extract_blobs_ipp", {"param_max_label", "param_min_label"});
        add("base", "extract_channel", {"channel_select"});
        add("base", "extract_color_blobs", {"hue_threshold_1", "saturation_threshold_1"});
        add("base", "extract_single_blob", {"threshold"});
        add("base", "extract_substring", {"first_character", "last_character"});
        add("base", "filter_bank", {"channel_index"});
        add("base", "haarcascade", {"haarcascademinneighbors", "haarcascadescalefactor"});
        add("base", "image_extract_channel", {"index"});
        add("base", "image_fixed_filter", {"divisor"});
        add("base", "image_generator", {"constant_alpha", "gauss_mean", "gauss_stddev", "ramp_offset", "ramp_slope", "seed", "unif_max", "unif_min"});
        add("base", "image_histogram", {"lower_level", "upper_level"});
        add("base", "image_moments", {"MOrd", "NOrd", "X-Offset", "Y-Offset"});
        add("base", "image_rotate", {"angle"});
        add("base", "image_statistics", {"index"});
        add("base", "kinematic_model", {"delta_t", "initial_position", "initial_velocity"});
        add("base", "local_binary_patterns", {"offset"});
        add("base", "matrix_deconcatenate", {"parameter_index1"});
        add("base", "matrix_extract", {"start_column", "start_row"});
        add("base", "matrix_extract_with_index", {"index"});
        add("base", "matrix_rescaler", {"element_00", "range_00_end", "range_00_end_out", "range_00_start", "range_00_start_out"});
        add("base", "matrix_sum_double", {"begin", "end"});
        add("base", "matrix_sum_int", {"begin", "end"});
        add("base", "media_file_reader", {"first_markin_value", "markin_value", "markout_value", "sampling_rate"});
        add("base", "media_file_writer", {"audio_bitrate", "audio_samplerate", "video_bitrate", "video_framerate_denum", "video_framerate_num"});
        add("base", "mixing_channel", {"down_step", "up_step"});
        add("base", "movearoundpoint", {"angle", "radius", "range", "step"});
        add("base", "ola_convolution", {"OlaConv_balance", "OlaConv_gain"});
        add("base", "opencv_avi_writer", {"fps"});
        add("base", "opencv_bayer_to_rgb", {"type"});
        add("base", "parse_multiline_string", {"col_index_00", "col_index_01", "list_index_00", "out_of_bound_value"});
        add("base", "pcm_mixer", {"down_step", "up_step"});
        add("base", "pfinder", {"alpha", "alpha_foreground", "minimum_variance", "threshold"});
        add("base", "pitch_estimate", {"PitchCorr_maxpitch", "PitchCorr_minpitch"});
        add("base", "points_distance", {"p_norm_exponent"});
        add("base", "rebufferaudio", {"delay"});
        add("base", "resize_blob", {"param_custom_blob_placement_x", "param_custom_blob_placement_y", "param_scale_factor"});
        add("base", "resize_image", {"param_scale_factor"});
        add("base", "scalar_to_audio_conversion", {"Carrier_freq", "Sampling_rate"});
        add("base", "segment_histogram", {"border_width", "hole_width"});
        add("base", "spectral_envelope_extractor", {"interval_scaling_factor", "pitch"});
        add("base", "torvic_rtan", {"analysis_maxpitch", "analysis_minpitch"});
        add("base", "torvic_rtansyn", {"analysis_maxpitch", "analysis_minpitch", "pitch_shift", "time_stretch"});
        add("base", "torvic_rtsyn", {"Sampling_rate", "pitch_shift", "time_stretch"});
        add("base", "write_image", {"quality"});
        add("decklink", "decklink_input", {"device_index"});
        add("gpgpu", "host_to_cuda_device", {"device_index"});
        add("gpgpu", "rgb_generator", {"blue", "green", "red"});
        add("icubex", "MicroDig", {"BITMAP", "INTERVAL"});
        add("kernel", "bang_generator", {"absolute_time_instant", "period", "phase"});
        add("kernel", "comparison_op_double", {"value"});
        add("kernel", "comparison_op_int", {"scalar_value"});
        add("kernel", "delay", {"delay"});
        add("kernel", "double_const_generator", {"value"});
        add("kernel", "double_generator", {"value"});
        add("kernel", "input_selector", {"active_input"});
        add("kernel", "int_const_generator", {"value"});
        add("kernel", "int_generator", {"value"});
        add("kernel", "output_selector", {"active_output"});
        add("kernel", "sample_rate_limiter", {"min_period", "num_samples"});
        add("kernel", "scalar_arith_op_double", {"scalar_value"});
        add("kernel", "scalar_arith_op_int", {"scalar_value"});
        add("kernel", "threshold_op_double", {"lower_threshold", "lower_value", "upper_threshold", "upper_value"});
        add("kernel", "threshold_op_int", {"lower_threshold", "lower_value", "upper_threshold", "upper_value"});
        add("kernel", "time_generator", {"value"});
        add("kernel", "vector", {"read_position", "write_position"});
        add("kernel", "wait_all_inputs_changed", {"period"});
        add("leap_catalog", "NewAlphaFilter", {"alpha"});
        add("legacy", "{6E1B0C52-3D7A-4F18-9B2E-5A0C7D41E963}", {"0", "maxdatarate"});
        add("sdk_example", "scale", {"factor"});
        add("system", "ActiveMQReceiver", {"ActiveMQReceiverPort"});
        add("system", "ActiveMQSender", {"ActiveMQSenderPort"});
        add("system", "GetMouse", {"XResolution", "YResolution"});
        add("system", "Joystick", {"SamplingPeriod", "XRangeMax", "XRangeMin", "YRangeMax", "YRangeMin", "ZRangeMax", "ZRangeMin"});
        add("system", "SemaineQevraCommunication", {"SemaineQevraCommunicationPort"});
        add("system", "audio_file_reader_mmstream", {"frames_before_seek", "goto_time", "media_duration", "media_startime", "playback_rate", "sampling_rate"});
        add("system", "client_tcp", {"TCP Port"});
        add("system", "client_upd", {"UDP Port"});
        add("system", "dsound_output", {"delay", "volume"});
        add("system", "file_player", {"pan", "position", "volume"});
        add("system", "font_generator", {"escapement", "height", "orientation", "weight", "width"});
        add("system", "get-from-video-server", {"input_ndx", "tcp-port"});
        add("system", "image_display", {"delay"});
        add("system", "matrix_value_vs_index_graph_display", {"legend_border_line_thickness", "plot_1_line_thickness", "plot_border_line_thickness", "x_axis_tick_line_line_thickness", "x_axis_tick_step", "y_axis_range_max", "y_axis_range_min", "y_axis_tick_line_line_thickness", "y_axis_tick_step"});
        add("system", "matrix_value_vs_index_graph_overlay", {"legend_border_line_thickness", "plot_1_line_thickness", "plot_border_line_thickness", "x_axis_tick_line_line_thickness", "x_axis_tick_step", "y_axis_range_max", "y_axis_range_min", "y_axis_tick_line_line_thickness", "y_axis_tick_step"});
        add("system", "matrix_value_vs_value_graph_display", {"legend_border_line_thickness", "plot_1_line_thickness", "plot_border_line_thickness", "x_axis_range_max", "x_axis_range_min", "x_axis_sample_index", "x_axis_tick_line_line_thickness", "x_axis_tick_step", "y_axis_range_max", "y_axis_range_min", "y_axis_tick_line_line_thickness", "y_axis_tick_step"});
        add("system", "matrix_value_vs_value_graph_overlay", {"legend_border_line_thickness", "plot_1_line_thickness", "plot_border_line_thickness", "x_axis_range_max", "x_axis_range_min", "x_axis_sample_index", "x_axis_tick_line_line_thickness", "x_axis_tick_step", "y_axis_range_max", "y_axis_range_min", "y_axis_tick_line_line_thickness", "y_axis_tick_step"});
        add("system", "mouse_display_gdi", {"prm_posx", "prm_posy", "prm_sizex", "prm_sizey"});
        add("system", "multimedia_timer", {"period"});
        add("system", "net_receiver", {"TCP Port"});
        add("system", "net_sender", {"TCP Port"});
        add("system", "scalar_graph_display_gdi", {"max", "min", "nXAxis", "nYAxis"});
        add("system", "scalar_value_vs_sample_graph_display", {"legend_border_line_thickness", "plot_1_line_thickness", "plot_border_line_thickness", "wrap_marker_line_thickness", "x_axis_tick_line_line_thickness", "x_axis_tick_step", "y_axis_range_max", "y_axis_range_min", "y_axis_tick_line_line_thickness", "y_axis_tick_step"});
        add("system", "scalar_value_vs_sample_graph_overlay", {"legend_border_line_thickness", "plot_1_line_thickness", "plot_border_line_thickness", "wrap_marker_line_thickness", "x_axis_tick_line_line_thickness", "x_axis_tick_step", "y_axis_range_max", "y_axis_range_min", "y_axis_tick_line_line_thickness", "y_axis_tick_step"});
        add("system", "scalar_value_vs_time_graph_display", {"legend_border_line_thickness", "plot_1_line_thickness", "plot_border_line_thickness", "refresh_period", "wrap_marker_line_thickness", "x_axis_tick_line_line_thickness", "x_axis_tick_step", "y_axis_range_max", "y_axis_range_min", "y_axis_tick_line_line_thickness", "y_axis_tick_step"});
        add("system", "scalar_value_vs_time_graph_overlay", {"legend_border_line_thickness", "plot_1_line_thickness", "plot_border_line_thickness", "wrap_marker_line_thickness", "x_axis_tick_line_line_thickness", "x_axis_tick_step", "y_axis_range_max", "y_axis_range_min", "y_axis_tick_line_line_thickness", "y_axis_tick_step"});
        add("system", "scalar_value_vs_value_graph_display", {"legend_border_line_thickness", "plot_1_line_thickness", "plot_border_line_thickness", "x_axis_range_max", "x_axis_range_min", "x_axis_tick_line_line_thickness", "x_axis_tick_step", "y_axis_range_max", "y_axis_range_min", "y_axis_tick_line_line_thickness", "y_axis_tick_step"});
        add("system", "scalar_value_vs_value_graph_overlay", {"legend_border_line_thickness", "plot_1_line_thickness", "plot_border_line_thickness", "x_axis_range_max", "x_axis_range_min", "x_axis_tick_line_line_thickness", "x_axis_tick_step", "y_axis_range_max", "y_axis_range_min", "y_axis_tick_line_line_thickness", "y_axis_tick_step"});
        add("system", "screen_capture", {"fps", "screen_device"});
        add("system", "send_to_psyclone", {"sendpsyclone_port"});
        add("system", "server_udp", {"UDP Port"});
        add("system", "table_display_gdi", {"prm_digit", "prm_minchar"});
        add("system", "title_machine", {"alpha", "orientation"});
        add("system", "video-file-reader_ver_2", {"fps", "frames_before_seek", "goto_time", "media_duration", "media_startime", "playback_rate"});
        add("system", "video-server", {"quality", "tcp-port"});
        add("system", "wave_input", {"samplingrate"});
        add("system", "wdmvideo_input", {"brightness_value", "fps", "gain_value"});
        // Numbers that read like sizes, reviewed as sizing nothing that
        // their block keeps, each for its reason.
        // The intervals of a uniform quantizer: its steps, no cell is kept.
        add("QevGP", "HitCellDetector", {"CellsX", "CellsY"});
        // A frame rate, a divisor of the gesture's frames.
        add("QevGP", "Impulsivity", {"Frames"});
        // The exponent of a p-norm.
        add("QevGP", "CrossRecurrencePlot", {"Order"});
        add("QevGP", "RecurrencePlot", {"Order"});
        // Read-only counts that the stored list must match: the list's own
        // items are what the block keeps.
        add("QevGP", "SymmetryIndex-3D", {"PointsNumber"});
        add("RGB-D_Common", "Draw2DSkeleton", {"BonesNumber"});
        // The training steps before the map runs, one an activation.
        add("QevML", "kohonenmap", {"KohonenMapParameterIterations"});
        // Kept with the patch and bounding nothing: the sequence keeps its
        // newest values, as many as a sequence keeps at most.
        add("QevML", "SubSampler", {"Maximum Dimension"});
        // Numbers written into the file's header.
        add("Varlo", "QualisysTSVWriter", {"num_of_analog", "num_of_camera"});
        // A span of the song, whose messages (the file's own) one buffer takes.
        add("base", "ReadMidi", {"buffer_length"});
        // A window of the input matrix, refused at Init past its rows or columns.
        add("base", "matrix_extract", {"size_column", "size_row"});
        // Kept with the patch: the block's grid of octaves is fixed.
        add("base", "Matrix resc log", {"OctaveDim", "OctaveNumber"});
        // The time that an image of the background's size spans.
        add("base", "DrawGraph", {"Durate"});
        // The span of the timestamps that one history image holds.
        add("base", "mhi", {"duration"});
        // The time that a fixed ring of points spans, at most a day.
        add("system", "scalar_graph_display_gdi", {"durate"});
        // The widest text of a cell, held below the cell's text of 512 bytes.
        add("system", "table_display_gdi", {"prm_maxchar"});
        return keys;
    }();
    return plain;
}

}  // namespace Qev::plain_numbers
