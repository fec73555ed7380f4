#pragma once

class btCollisionObject;
class btPersistentManifold;

namespace kvoBullet {

struct PairMoves;

// Makes the points of a manifold between a flat face of a box or a convex hull and a shape whose
// side facing it the solver's own shapes do not hold as it is: a cylinder standing on an end (its
// rim, which the solver's cylinder rounds by its margin) on a box or a hull, a box on a hull (its
// corners, rounded so too), a ball on a hull (its point nearest the face, without the margin the
// solver keeps around a hull), and a hull on a box or a hull that the solver does not move (its
// points, without that margin). The points are those of that side (FacingSide), cut to the face's
// outline, each with its distance where the bodies stand, those within the manifold's breaking
// threshold kept (at most four, chosen by chooseFour with the bodies moving within the step as
// `moves` says). A cylinder tilted on its rim, or a box landing on a corner, rests on the sharp
// corner of its shape rather than sinking by its margin, and a hull placed on a floor stays where
// it is placed. Each point takes over the nearest point found before (its material and what the
// solver kept on it). Any other pair (a cylinder or capsule lying on the face: LineContact.h), a
// contact on an edge or a corner of the box or hull, or a side wholly off the face leaves the
// manifold as it is.
void holdFaceContact(btPersistentManifold& manifold, const PairMoves& moves);

// How far the solver's shapes of a pair of bodies round off the corners that holdFaceContact
// makes sharp (a box's against a hull, a cylinder's against a box or a hull): the rounded
// shape's margin, by which a pair is to be found sooner than the solver's shapes touch, so that
// a corner is found before it reaches the face; 0 for any other pair.
double roundedOff(const btCollisionObject* body0, const btCollisionObject* body1);

} // namespace kvoBullet
