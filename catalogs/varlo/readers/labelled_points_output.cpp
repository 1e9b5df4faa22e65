#include "catalogs/varlo/readers/labelled_points_output.h"

#include <algorithm>
#include <cstring>

#include "kernel/objects/exception_impl.h"
#include "kernel/patch/counted.h"
#include "sdk/typed_access.h"

namespace Qev::varlo {

namespace {
constexpr const char* kPointCatalog = "base";
constexpr const char* kPointClass = "base_geometric_point_3d_double";
}  // namespace

void LabelledPointsOutput::Bind(ILabelledSet* set, IKernelServices* services)
{
    m_set = set;
    m_services = services;
    m_bulk = dynamic_cast<I3DPointArrayDouble*>(set);
    m_arrays = dynamic_cast<const ILabelledItemArrays*>(set);
    m_version = 0;
}

void LabelledPointsOutput::SetLabels(std::vector<std::string> labels)
{
    m_labels = std::move(labels);
    std::vector<std::size_t> order(m_labels.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable: the points of one label stay in record order.
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return std::strcmp(m_labels[a].c_str(), m_labels[b].c_str()) < 0;
    });
    m_slots.clear();
    for (const std::size_t i : order) {
        if (m_slots.empty() || m_slots.back().label != m_labels[i])
            m_slots.push_back({m_labels[i], {}});
        m_slots.back().points.push_back(i);
    }
    m_slotPresent.assign(m_slots.size(), 0);
    m_sources.clear();
    m_version = 0;
}

void LabelledPointsOutput::Write(const double* xyz, const double* angles, const std::uint8_t* present)
{
    if (!m_set)
        return;
    bool same = m_version != 0 && m_bulk && m_arrays && m_arrays->GetItemsVersion() == m_version;
    m_sources.clear();
    for (std::size_t s = 0; s < m_slots.size(); ++s) {
        // The last point of the label that the record holds.
        const std::vector<std::size_t>& points = m_slots[s].points;
        std::size_t k = points.size();
        if (present)
            while (k > 0 && present[points[k - 1]] == 0)
                --k;
        const bool here = k > 0;
        if (here != (m_slotPresent[s] != 0))
            same = false;
        m_slotPresent[s] = here ? 1 : 0;
        if (here)
            m_sources.push_back(points[k - 1]);
    }
    if (!same) {
        Rebuild(xyz, angles);
        return;
    }
    const std::size_t count = m_sources.size();
    m_xyz.resize(3 * count);
    m_angles.resize(3 * count);
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t i = m_sources[k];
        std::memcpy(&m_xyz[3 * k], xyz + 3 * i, 3 * sizeof(double));
        if (angles)
            std::memcpy(&m_angles[3 * k], angles + 3 * i, 3 * sizeof(double));
        else
            m_angles[3 * k] = m_angles[3 * k + 1] = m_angles[3 * k + 2] = 0.0;
    }
    m_bulk->SetPoints(m_xyz.data(), m_angles.data(), static_cast<std::int32_t>(count));
}

void LabelledPointsOutput::Rebuild(const double* xyz, const double* angles)
{
    m_set->Clear();
    std::size_t k = 0;
    for (std::size_t s = 0; s < m_slots.size(); ++s) {
        if (!m_slotPresent[s])
            continue;
        const std::size_t i = m_sources[k++];
        const counted<IGeometricPoint3DDouble> point =
            CreateDatatypeAs<IGeometricPoint3DDouble>(m_services, kPointCatalog, kPointClass);
        if (!point)
            throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
        point->SetPoint(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
        auto* rotate = angles ? dynamic_cast<I3DRotate*>(point.get()) : nullptr;
        if (rotate) {
            rotate->SetAngleX(angles[3 * i]);
            rotate->SetAngleY(angles[3 * i + 1]);
            rotate->SetAngleZ(angles[3 * i + 2]);
        }
        m_set->SetItem(point.get(), m_slots[s].label.c_str());
    }
    m_version = m_arrays ? m_arrays->GetItemsVersion() : 0;
}

}  // namespace Qev::varlo
