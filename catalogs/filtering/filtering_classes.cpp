#include "catalogs/filtering/filtering_classes.h"

#include <cstring>

#include "sdk/base_catalog_records.h"

namespace Qev::filtering {

namespace {

constexpr const char* kBackgroundSubtraction = "ImageAndVideo.BackgroundSubtraction";
constexpr const char* kPhysics = "Math.Physics";
constexpr const char* kProcessing = "ImageAndVideo.Processing";
constexpr const char* kAnalysis = "ImageAndVideo.Analysis";
constexpr const char* kTracking = "ImageAndVideo.Tracking";
constexpr const char* kItalianEffects = "Immagini.Effetti";
constexpr const char* kSorvel = base_catalog::kCompany;
constexpr const char* kTenquil = base_catalog::kSecondCompany;

constexpr const char* kCameraCorrectionDetails =
    "The intrinsic camera parameters are focal lengths fx, fy, and principal point coordinates cx, cy. The "
    "distortion is characterized by two coefficients of radial distortions k1, k2 and two coefficients of "
    "tangential distortions p1, p2.\n"
    "The undistorted coordinates xu and yu of point with coordinates (xd, yd) are computed in accordance with the "
    "following formulas:\n"
    "xu = xd * (1 + k1*r^2 + k2*r^4) + 2*p1*xd*yd + p2 * ( r^2 + 2* xd^2 )\n"
    "yu = yd * (1 + k1*r^2 + k2*r^4) + 2*p1*xd*yd + p2 * ( r^2 + 2* yd^2 )\n"
    "Here r^2 = xd^2 + yd^2,  xd = (j-cx)/fx, yd = (i-cy)/fy; i and j are row and columns numbers of the pixel. The "
    "pixel value is computed using bilinear interpolation of four nearest pixel of the source image. If undistorted "
    "coordinates are outside the image, then the destination pixel is not changed.";

constexpr ClassTexts kProximityItalian = {
    "Misure di vicinanza",
    "Compara un'immagine con un riferimento e restituisce le differenze tra le immagini, utilizzando un algoritmo "
    "di verosimiglianza. ",
    kItalianEffects, 159, nullptr};
constexpr ClassTexts kRemapItalian = {
    "Rimappa", "Modifica l'immagine in ingresso utilizzando le due mappe X ed Y in ingresso.", kItalianEffects, 161,
    nullptr};

constexpr FilteringClass kClasses[] = {
    {"background_subtraction_korvale",
     {"NonParametricBackgroundSubtraction", "Computes the background subtraction basing on a non-parametric model",
      kBackgroundSubtraction, 163, nullptr},
     nullptr, 1, kSorvel},
    {"bg_brightness_cromaticity_distortion",
     {"BrightnessChromaticityDistortion",
      "Implements the background subtraction via the brightness/cromaticity distortion method,as explained in the "
      "paper \"A statistical approach for real-time robust background subtraction and shadow detection\"",
      kBackgroundSubtraction, 158, nullptr},
     nullptr, 1, kSorvel},
    {"bouncing_ball",
     {"BouncingBall",
      "Computes the dynamics of a bouncing ball. As long as the input signal is slow (below a given threshold) the "
      "poisition of the ball (the output signal) tracks the input signal. If the threshold is exceeded, the ball "
      "detaches from the input signal and evolves autonomously basing on its initial speed and on the given "
      "accelleration (gravity). The ball looses a percentage of its energy when bouncing against the floor or the "
      "roof. The block works on a single dimensions, thus, since the ball is subject to gravity accelleration, you "
      "should usually feed the block with a positionalong the vertical axis.",
      kPhysics, 165, nullptr},
     nullptr, 1, kSorvel},
    {"camera_correction",
     {"CameraCorrection",
      "Digital camera usually introduces significant distortion caused by the camera and lens. These distortions "
      "cause errors in any analysis of the image. This block corrects these distortion using intrinsic camera "
      "parameters and distortion coefficients.",
      kProcessing, 162, kCameraCorrectionDetails},
     nullptr, 3, kSorvel},
    {"kinematic_model",
     {"KinematicModel", "Computes the evelution of a monodimensional kinematic model", kPhysics, 164, nullptr},
     nullptr, 1, kSorvel},
    {"linear_kalman_filter",
     {"LinearKalmanFilter", "Filters the incoming data via a linear Kalman filter", "Math.Filtering", 157, nullptr},
     nullptr, 3, kSorvel},
    {"mhi", {"QuantityOfMotion", "Computes the quantity of motion of a silhouette", kAnalysis, 160, nullptr}, nullptr,
     3, kTenquil},
    {"proximity",
     {"ImgToTemplateProximty",
      "Compare an image with a template and return the image differences, using proximity algorithm. ", kTracking,
      159, nullptr},
     &kProximityItalian, 3, kTenquil},
    {"remap",
     {"Remap", "Modify the input image according to the X and Y input map tables.", kProcessing, 161, nullptr},
     &kRemapItalian, 3, kTenquil},
};

}  // namespace

std::span<const FilteringClass> FilteringClasses() { return kClasses; }

const FilteringClass* FindFilteringClass(const char* id)
{
    for (const FilteringClass& row : kClasses)
        if (id && std::strcmp(row.id, id) == 0)
            return &row;
    return nullptr;
}

}  // namespace Qev::filtering
