\name{plot.quorvel_region}
\alias{plot.quorvel_region}
\alias{plot.quorvel_regions}
\title{Plot trimmed regions}
\description{
In the plane, draws the data points and the nested regions as filled
polygons with a legend (base graphics). In space, draws each region as an rgl
mesh, translucent when there are several, with the data points; this needs
the \pkg{rgl} package.
}
\usage{
\method{plot}{quorvel_region}(x, ...)
\method{plot}{quorvel_regions}(x, points = TRUE, col = NULL, legend = TRUE, main = NULL,
     equal_scales = NULL, ...)
}
\arguments{
  \item{x}{a region or regions from \code{\link{trimmed_region}} of 2 or 3
    dimensions.}
  \item{points}{draw the data points.}
  \item{col}{colours of the regions (default: a sequential blue palette, darker
    for inner regions).}
  \item{legend}{draw a legend of the alphas (plane only).}
  \item{main}{the title.}
  \item{equal_scales}{in space: one scale on every axis (\code{TRUE}), a
    scale per axis fitted to its data (\code{FALSE}), or by default one scale
    unless the data's ranges differ by more than four times.}
  \item{...}{passed on to \code{\link{plot.default}} in the plane
    (\code{xlab}, \code{ylab}, \code{xlim}, ...).}
}
\value{The regions, invisibly.}
\examples{
plot(trimmed_region(trees[, 1:2], alpha = c(0.1, 0.3, 0.6)))
\donttest{
if (requireNamespace("rgl", quietly = TRUE)) {
  options(rgl.useNULL = TRUE)
  plot(trimmed_region(trees, alpha = c(0.2, 0.5)))
}
}
}
