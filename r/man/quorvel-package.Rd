\name{quorvel-package}
\alias{quorvel-package}
\alias{quorvel}
\docType{package}
\title{Exact weighted-mean trimmed regions}
\description{
Computes weighted-mean trimmed regions of multivariate data exactly, with the
quorvel library compiled into the package: the facets of the region (unit
normals and offsets, normal . x + offset <= 0), found by a walk from facet to
facet, and the vertices of every facet, and the depth of points without
listing the region. The weight notions are the zonoid, expected convex hull
(\code{"ECH"}, \code{"ECH*"}), geometrical and general weights.

The main function is \code{\link{trimmed_region}}; regions have
\code{print}, \code{summary}, \code{plot} and \code{as.data.frame} methods,
and \code{\link{region_volume}}, \code{\link{barycenter}}, \code{\link{in_region}} and
\code{\link{distinct_vertices}} give their measures, all computed by the
library; \code{\link{depth}} gives the depth of points. \code{\link{compute_quorvel_file}} runs the library's file entry
point on a data file.
}
\seealso{\code{\link{trimmed_region}}}
\examples{
r <- trimmed_region(trees[, 1:2], alpha = c(0.1, 0.3))
summary(r)
plot(r)
}
\keyword{package}
\keyword{multivariate}
