\name{region_volume}
\alias{region_volume}
\alias{region_volume.quorvel_region}
\alias{region_volume.quorvel_regions}
\alias{barycenter}
\alias{barycenter.quorvel_region}
\alias{barycenter.quorvel_regions}
\alias{in_region}
\alias{in_region.quorvel_region}
\alias{in_region.quorvel_regions}
\alias{quorvel_outcomes}
\alias{distinct_vertices}
\alias{distinct_vertices.quorvel_region}
\title{Measures of a trimmed region}
\description{
The volume (area in the plane) or surface, the barycenter, the distinct
vertices of a region, and which points it contains; all are computed by the
library from the region's facets and vertices. The names are chosen so that
no common package masks them (dplyr and tidyselect have a \code{contains},
spatstat a \code{volume}). \code{quorvel_outcomes()} gives the library's
outcome codes by name.
}
\usage{
region_volume(region, ...)
\method{region_volume}{quorvel_region}(region, surface = FALSE, ...)
barycenter(region, ...)
in_region(region, points, ...)
\method{in_region}{quorvel_region}(region, points, tolerance = 1e-6, ...)
distinct_vertices(region, ...)
quorvel_outcomes()
}
\arguments{
  \item{region}{a region (or regions) from \code{\link{trimmed_region}}.}
  \item{surface}{give the sum of the facets' (d-1)-volumes (the perimeter in
    the plane) instead of the volume.}
  \item{points}{a numeric matrix or data frame with the region's d columns,
    or a vector of d coordinates per point.}
  \item{tolerance}{a point is contained when
    \eqn{normal \cdot p + offset \le tolerance \times scale}{normal . p + offset <= tolerance * scale}
    for every facet, where scale is the largest coordinate range of the
    data.}
  \item{...}{ignored.}
}
\value{
\code{region_volume}: a number (one per region for several). \code{barycenter}: a
named vector (a matrix, one row per region). \code{in_region}: a logical
vector, one value per point (a matrix, one column per region).
\code{distinct_vertices}: a matrix of corners.
\code{quorvel_outcomes}: a named integer vector.
A single-point region has volume 0 and the point as barycenter.
}
\examples{
r <- trimmed_region(trees[, 1:2], alpha = 0.3)
region_volume(r)
region_volume(r, surface = TRUE)
barycenter(r)
in_region(r, rbind(barycenter(r), c(20, 60)))
}
