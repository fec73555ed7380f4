#pragma once

#include "kvovelmora/Export/EnsureUniqueId.h"
#include "kvovelmora/Export/ExportPrinter.h"

#include "kvo/AffineMatrix4x4.h"
#include "kvo/Constraint.h"
#include "kvo/ContactMaterial.h"
#include "kvo/Frame.h"
#include "kvo/FrictionOrientation.h"
#include "kvo/LockController.h"
#include "kvo/Material.h"
#include "kvo/Name.h"
#include "kvo/ObserverFrame.h"
#include "kvo/Quat.h"
#include "kvo/RangeController.h"
#include "kvo/RigidBody.h"
#include "kvo/SPDMatrix3x3.h"
#include "kvo/TargetSpeedController.h"
#include "kvo/Uuid.h"
#include "kvo/Vec3.h"
#include "kvoCollide/Geometry.h"
#include "kvoCollide/Shape.h"
#include "kvoCollide/Trimesh.h"
#include "kvoSDK/Assembly.h"
#include "kvoSDK/Simulation.h"
#include "velmora/Node.h"
#include "velmora/Token.h"

#include <absl/container/flat_hash_map.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvovelmora {

// How triangle meshes are written.
enum class KvoToVelmoraTrimeshMode : int {
    // Into .obj files in the export folder, referenced by path.
    OBJ_EXPORT = 0,
    // With their indices and vertices in the text.
    INLINE = 1,
    // By shape uuid, taken back from the shape cache when the model is mapped.
    CACHED = 2,
};

// What a material model's unique_name holds.
enum class KvoToVelmoraMaterialNamingRule : int {
    VELMORA_NAME = 0,
    KVO_NAME = 1,
    KVO_UUID = 2,
};

// Writes an engine assembly back as a model document: one system model named after the
// assembly, holding a member per rigid body and per shape of its free geometries, and beside it
// one model per body, shape and constraint. Only the assembly's own content is written: each
// sub-assembly that holds something, at any depth, is passed over with a warning, and an empty
// one (the mapper's power line of a model without a drive train) silently. With a simulation,
// its materials and contact materials are written too, and the collision groups its disabled
// pairs name.
//
// Exported text always loads back: a NaN, or a string a model string cannot hold, raises
// std::runtime_error naming the member and the model. One exporter may export many assemblies,
// one at a time; each export starts from empty records.
class KvoToVelmoraMapper {
public:
    // Engine objects in creation order, never by address, so that exports repeat.
    struct CreationOrder {
        bool operator()(const kvoCollide::GeometryRef& a, const kvoCollide::GeometryRef& b) const
        {
            return a->getSerial() < b->getSerial();
        }
    };
    // The path of every body written, from the root system.
    using BodyPaths = absl::flat_hash_map<const kvo::RigidBody*, std::string>;
    // The member path of every collision shape written.
    using ShapePaths = absl::flat_hash_map<const kvoCollide::Shape*, std::string>;
    // The model name of every material written, by the material's uuid text.
    using MaterialNames = absl::flat_hash_map<std::string, std::string>;
    // The member path of every collision shape written, under its geometry.
    using GeometryPaths =
        std::multimap<kvoCollide::GeometryRef, std::vector<velmora::Token>, CreationOrder>;

    // The names under Physics3D.Interactions of the controllers of one degree of freedom.
    struct ControllerNames {
        std::string motorSuffix, motorType;
        std::string lockSuffix, lockType, lockPosition;
        std::string rangeSuffix, rangeType;
    };
    // The built-in controllers of one degree of freedom of a joint.
    struct Controllers {
        const kvo::TargetSpeedController* motor;
        const kvo::LockController* lock;
        const kvo::RangeController* range;
        const ControllerNames* names;
    };

    // The simulation (may be null) is held by an engine reference, so that it lives as long as
    // the exporter.
    KvoToVelmoraMapper(kvoSDK::Simulation* simulation, KvoToVelmoraTrimeshMode trimeshMode,
                       std::uint32_t precision = 6, bool discardRigidBodyPositions = false,
                       bool regenerateShapeUuids = false,
                       KvoToVelmoraMaterialNamingRule materialNamingRule =
                           KvoToVelmoraMaterialNamingRule::KVO_NAME);
    // Triangle meshes go to .obj files in `exportFolder` (the working folder when empty),
    // referenced by file name alone with `objRelativePath`, else by absolute path.
    KvoToVelmoraMapper(const std::string& exportFolder, bool objRelativePath,
                       std::uint32_t precision = 6, bool discardRigidBodyPositions = false,
                       bool regenerateShapeUuids = false);

    // The document of the assembly, of the source id set below. Raises std::runtime_error
    // for a uuid met twice, a value that model text cannot hold, or an .obj file not written;
    // before anything is written, for a null assembly ("No assembly to export") and for a
    // trimesh mode or material naming rule that is none of their enumerators (as an int from
    // outside may be).
    velmora::DocPtr assemblyToDocument(const kvoSDK::AssemblyRef& assembly);
    // The source id of the documents made, "velmora_from_kvo" unless set: the engine-file import
    // sets its file, at which errors about what it declares are placed.
    void setSourceId(std::string sourceId) { m_sourceId = std::move(sourceId); }
    // The document printed as model text, members in the order written.
    std::string assemblyToVelmora(const kvoSDK::AssemblyRef& assembly);

    // exportedName of the name, or the uuid's text for an empty name.
    static std::string nameOrUuid(const kvo::Name& name, const kvo::Uuid& uuid);
    // exportedName of the name, "_" and the index, or the uuid's text alone for an empty name.
    static std::string nameWithIndexOrUuid(const kvo::Name& name, std::size_t index,
                                           const kvo::Uuid& uuid);

    // Records of the last export.
    const std::string& getRootSystemName() const { return m_rootSystemName; }
    const BodyPaths& getBodyPaths() const { return m_bodyPaths; }
    const ShapePaths& getShapePaths() const { return m_shapePaths; }
    const GeometryPaths& getGeometryPaths() const { return m_geometryPaths; }
    const MaterialNames& getMaterialNames() const { return m_materialNames; }

    // Value builders. Numbers are written in fixed notation with `precision` digits; paths are
    // split at every ".".

    // The constant of a finite number. The numbers of one document share their constants: a
    // number's constant is a leaf that the analysis binds by its text alone, and an export writes
    // the same few numbers many times (zeros, ones, the coordinates of a grid).
    velmora::ConstantPtr createRealConstant(double value) const;
    // Infinities as Math.INF and Math.NEG_INF.
    velmora::VarAssignPtr createRealAssignment(const std::string& path, double value) const;
    // The prefix tokens followed by the path, the value as createRealAssignment writes it.
    velmora::VarAssignPtr createPrefixedRealAssignment(const std::vector<velmora::Token>& prefix,
                                                       const std::string& path, double value) const;
    velmora::VarAssignPtr createBoolAssignment(const std::string& path, bool value) const;
    // path: "text", or path: @"text" with `atSign`.
    velmora::VarAssignPtr createStringAssignment(const std::string& path, const std::string& text,
                                                 bool atSign) const;
    // path: name, where the name may be a dotted member path (written as one, so that it reads
    // back as a path rather than as one backquoted name).
    velmora::VarAssignPtr createReferenceAssignment(const std::string& path,
                                                    const std::string& name) const;
    // path becomes Type.Path, holding the nested assignments.
    static velmora::VarAssignPtr createBecomesAssignment(const std::string& path,
                                                         const std::string& type,
                                                         std::vector<velmora::VarAssignPtr> nested);
    // name is Type.Path, with the annotations, holding the nested assignments.
    static velmora::VarAssignPtr
    createMemberAssignment(const std::string& name, std::vector<velmora::Token> type,
                           std::vector<velmora::VarAssignPtr> nested,
                           std::vector<velmora::AnnotationPtr> annotations = {});
    // prefix.position.x, .y, .z, prefix.rotation.x, .y, .z, .w of the frame's local placement.
    std::vector<velmora::VarAssignPtr> mapLocalTransformFrame(const kvo::Frame& frame,
                                                              const std::string& prefix) const;
    // local_transform.position.x ... local_transform.rotation.w of the matrix: its translation
    // row and the quaternion of its rotation.
    std::vector<velmora::VarAssignPtr>
    mapLocalTransformMatrix(const kvo::AffineMatrix4x4& matrix) const;

private:
    // Rigid bodies.
    void mapRigidBody(const kvo::RigidBody& body, const velmora::ModelDeclPtr& bodyModel,
                      const velmora::DocPtr& document);
    // The velocities in the body frame's coordinates.
    std::vector<velmora::VarAssignPtr> mapInitialVelocities(const kvo::RigidBody& body) const;
    std::vector<velmora::VarAssignPtr> mapInertiaTensor(const std::vector<velmora::Token>& prefix,
                                                        const kvo::SPDMatrix3x3& tensor) const;

    // Geometries and shapes. `counter` numbers the shapes of one owner; it advances once per
    // shape written.
    void mapGeometry(const kvoCollide::GeometryRef& geometry, const velmora::ModelDeclPtr& owner,
                     const velmora::DocPtr& document, std::size_t& counter);
    void mapShape(kvoCollide::Shape& shape, const kvoCollide::GeometryRef& geometry,
                  const velmora::ModelDeclPtr& owner, const velmora::DocPtr& document,
                  std::size_t index);
    void recordShapePath(const kvoCollide::Geometry& geometry, const kvoCollide::Shape& shape,
                         const std::string& memberName);
    velmora::ModelDeclPtr
    mapGeometryModel(const std::string& memberName, std::vector<velmora::Token> typePath,
                     const velmora::DocPtr& document, const velmora::ModelDeclPtr& owner,
                     const kvoCollide::GeometryRef& geometry, const kvoCollide::Shape& shape,
                     const kvo::AffineMatrix4x4& transform, bool withUuid, bool visual);
    void mapShapeParameters(const kvoCollide::Shape& shape,
                            const velmora::ModelDeclPtr& geometryModel) const;
    // The mesh written into the export folder; path: its file name or absolute path.
    velmora::VarAssignPtr exportTrimeshFile(const kvoCollide::Trimesh& trimesh,
                                            const std::string& modelName) const;
    // indices: [...] and vertices: [Math.Vec3.from_xyz(x, y, z), ...].
    std::vector<velmora::VarAssignPtr> inlineTrimesh(const kvoCollide::Trimesh& trimesh) const;

    // The geometry that owns each frame, over the assembly's own geometries, its bodies' and
    // those of its sub-assemblies; the first geometry of a frame is kept.
    using GeometryByFrame = absl::flat_hash_map<const kvo::Frame*, const kvoCollide::Geometry*>;
    static void collectGeometryFrames(const kvoSDK::Assembly& assembly, GeometryByFrame& index);

    // Materials and contact materials. A material model is entered into the material names;
    // a contact material whose materials were not both written leaves nothing.
    void mapEngineMaterial(const kvo::Material& material, const velmora::DocPtr& document);
    void mapContactMaterial(const kvo::ContactMaterial& contactMaterial,
                            const velmora::ModelDeclPtr& root, const velmora::DocPtr& document,
                            const GeometryByFrame& geometryByFrame);
    // friction becomes <friction model>, its model declared beside the contact model. The
    // reference of an oriented friction is a path from the root system, where the member of the
    // contact model names it: `reference` gets friction.reference_body or
    // friction.reference_geometry, and stays empty for an unoriented friction.
    velmora::VarAssignPtr mapFriction(const kvo::ContactMaterial& contactMaterial,
                                      const std::string& contactName,
                                      const velmora::DocPtr& document,
                                      const GeometryByFrame& geometryByFrame,
                                      velmora::VarAssignPtr& reference) const;
    // The trait, the reference and the primary direction in the reference's frame, of an
    // oriented friction whose reference frame is an exported body's, or an exported geometry's
    // (whose first shape's model the text names); none, with an error line, for another frame.
    struct FrictionReference {
        std::string trait;
        velmora::VarAssignPtr reference;
        kvo::Vec3 direction;
    };
    std::optional<FrictionReference>
    frictionReference(const kvo::FrictionOrientation& orientation,
                      const GeometryByFrame& geometryByFrame) const;

    // The disabled pairs of collision groups, and each group a pair names with the written
    // geometries in it; groups ascending by id, then by name. Each member is named by
    // reserveMemberName, so a body of the same name, or two group names that differ only in
    // their dots, leave the text loadable.
    void mapCollisionGroups(const velmora::ModelDeclPtr& root);

    // Observer frames and constraints. A constraint's name is taken whatever its class; only
    // hinges, prismatic, lock, ball and cylindrical joints are written. A body not written
    // raises std::runtime_error.
    void mapObserverFrame(const kvo::ObserverFrame& observer);
    void mapConstraint(const kvo::Constraint& constraint, const velmora::ModelDeclPtr& root,
                       const velmora::DocPtr& document);
    // name is Physics3D.Charges.MateConnector in the body's model (the root system's without a
    // body); returns the reference to it (owner.name, or this.name).
    velmora::ExprPtr mapInteractionFrame(const std::string& name, const kvo::Frame& frame,
                                         const kvo::RigidBody* body,
                                         std::vector<velmora::AnnotationPtr> annotations);
    // The enabled motors, locks and ranges of a joint's degrees of freedom, each a member of
    // the root system acting on the joint's connectors, springs and ranges (and a motor locked
    // at zero speed) from a model of their own.
    void mapControllers(const std::string& joint, const velmora::ModelDeclPtr& root,
                        const velmora::DocPtr& document,
                        const std::vector<Controllers>& controllers);

    // Names. The candidate, or when it is taken by a model or member of this export (or
    // `takenElsewhere`), the candidate, "_" and the uuid's text, with a warning; the name chosen
    // is reserved.
    std::string reserveModelName(const std::string& candidate, const kvo::Uuid& uuid,
                                 bool takenElsewhere = false);
    // The candidate, or when it is taken, the candidate followed by "_2", "_3", ... (the first
    // one free); the name chosen is reserved.
    std::string reserveMemberName(const std::string& candidate);
    // reserveModelName, also taken when the .obj file name of the candidate is; the file name
    // of the name chosen is reserved.
    std::string reserveShapeName(const std::string& candidate, const kvo::Uuid& uuid);
    // .uuid: "<the uuid's text>", for a model that names its engine object.
    static velmora::AnnotationPtr uuidAnnotation(const kvo::Uuid& uuid);
    // Sizes the records for the assembly's bodies, shapes, constraints and the simulation's
    // materials at once: a table that grows rehashes all its entries each time, a walk over
    // memory long out of the cache at large sizes.
    void reserveRecords(const kvoSDK::Assembly& assembly);
    // The assembly, when it and the settings can be exported; else raises std::runtime_error.
    const kvoSDK::Assembly& exportable(const kvoSDK::AssemblyRef& assembly) const;
    // Maps the assembly into the document and returns its root system, which is not added. With
    // `print`, each model is printed by m_printer as soon as it is complete and let go of, and
    // the document is left empty.
    velmora::ModelDeclPtr mapAssembly(const kvoSDK::Assembly& assembly,
                                      const velmora::DocPtr& document, bool print);
    // With m_printer, prints the models completed since the last call.
    void printCompleted(const velmora::DocPtr& document, const velmora::ModelDeclPtr& root);
    // A model of the registry: until it is printed, the model; then the place of its later
    // members in the text, the model itself let go of.
    struct RegisteredModel {
        velmora::ModelDeclPtr model;
        std::size_t place = 0;
    };
    // Adds the member to the model, or to its text when the model was printed already.
    void addMemberTo(const RegisteredModel& registered, const velmora::VarAssignPtr& member);
    // Appends the model to the document and enters it into the model registry.
    void addModel(const velmora::ModelDeclPtr& model, const velmora::DocPtr& document);
    // Appended in order. Members get no owning model: the analysis binds it when the document
    // loads, and an owner set here would keep a printed document alive through the cycle.
    static void appendMembers(const velmora::ModelDeclPtr& model,
                              const std::vector<velmora::VarAssignPtr>& members);
    std::vector<velmora::VarAssignPtr> mapLocalTransform(const std::string& prefix,
                                                         const kvo::Vec3& translation,
                                                         const kvo::Quat& rotation) const;
    // Raises the runtime error of a value that model text cannot hold.
    [[noreturn]] void refuse(const std::string& what, const std::string& path) const;

    kvoSDK::SimulationRef m_simulation;
    KvoToVelmoraTrimeshMode m_trimeshMode;
    bool m_objRelativePath = false;
    std::filesystem::path m_exportFolder;
    std::uint32_t m_precision;
    // The constants of the numbers of the document being built, by their text.
    mutable absl::flat_hash_map<std::string, velmora::ConstantPtr> m_realConstants;
    bool m_discardRigidBodyPositions;
    bool m_regenerateShapeUuids;
    KvoToVelmoraMaterialNamingRule m_materialNamingRule;
    std::string m_sourceId = "velmora_from_kvo";

    // Records of the current export; cleared when an export starts.
    std::string m_rootSystemName;
    BodyPaths m_bodyPaths;
    ShapePaths m_shapePaths;
    absl::flat_hash_map<std::string, RegisteredModel> m_models;
    MaterialNames m_materialNames;
    EnsureUniqueId m_uniqueIds;
    // Every model and member name chosen in the current export.
    NameSet m_usedNames;
    // The .obj file names of the geometry models of the current export.
    NameSet m_objFileNames;
    std::vector<velmora::Token> m_pathPrefix;
    GeometryPaths m_geometryPaths;
    // The model whose members are being built, named by a refused value.
    mutable std::string m_writingModel;
    // The text of the export being printed as it is built (assemblyToVelmora).
    std::optional<ExportPrinter> m_printer;
};

} // namespace kvovelmora
