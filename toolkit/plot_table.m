function h = plot_table (LUT, GamaMax, TetaMax, varargin)
% PLOT_TABLE  Draw a FUZGRID look-up table as a surface or a coloured map.
%
%   h = plot_table (LUT, GamaMax, TetaMax)
%   h = plot_table (LUT, GamaMax, TetaMax, 'style', 'map', 'units', {'m', 'rad', 'V'})
%
%   LUT is the 41 x 41 table of FUZGRID (LUT = load ('-ascii', 'LUT1.MAT'),
%   times a DeltawMax if it was made with 1): LUT(r+1, c+1) is the output
%   Deltaw at Gama = (r * 0.05 - 1) * GamaMax and Teta = (c * 0.05 - 1) *
%   TetaMax, r and c from 0 to 40.  GamaMax and TetaMax are the scales it
%   was made with (finite, non-zero).  Teta runs along the x axis, Gama
%   along the y axis, Deltaw is the height or the colour.
%
%   Options (name, value pairs):
%     'style'  'surface' (default): a shaded surface; 'map': the table as a
%              coloured image seen from above, with a colour bar
%     'units'  the units of Gama, Teta and Deltaw shown on the axes, a cell
%              of three texts; default {'m', 'rad', 'V'}, the units of the
%              wall-following example (distance error, wall angle, drive
%              difference)
%     'parent' the axes to draw into; default the current axes.  Without
%              a display and without a current figure, the figure made is
%              invisible, so the call works headless (print it to a file).
%     'file'   a picture file to write instead (SVG for a name ending in
%              .svg, PNG for .png): the table is drawn into an invisible
%              figure of its own, written and closed.  Any name works: it
%              is never handed to the plotting back-end; a name that cannot
%              be written is an error (plot_file:file, plot_file:folder,
%              plot_file:write)
%     'size'   of the picture file, [width, height] in centimetres;
%              default [12, 9]
%     'resolution'  dots per inch of a PNG file; default 150
%
%   h is the handle of the surface or image drawn (deleted with its figure
%   when a file was written).
%
%   Example:
%     LUT = load ('-ascii', 'LUT1.MAT') * 3;     % FUZGRID 1 1 1, DeltawMax 3
%     plot_table (LUT, 0.1, 0.2);
%
%   Every text uses one sans-serif font, as in the other plots.
%
%   See also fuzgrid_fis.

  [picture, rest] = plot_file ('options', 'plot_table', [12, 9], varargin);
  [style, units, ax, file] = plot_options (rest);
  if ~isnumeric (LUT) || ~isreal (LUT) || ~isequal (size (LUT), [41, 41])
    error ('plot_table:input', 'plot_table: LUT must be a real 41 x 41 table');
  end
  if ~is_scale (GamaMax) || ~is_scale (TetaMax)
    error ('plot_table:input', 'plot_table: GamaMax and TetaMax must be finite non-zero real scalars');
  end
  fig = [];
  k = 1;
  if ~isempty (file)
    fig = plot_file (file, picture);
    k = plot_file ('scale', fig);
    ax = axes ('Parent', fig);
  elseif isempty (ax)
    ax = current_axes ();
  end
  font = {'fontname', 'sans-serif', 'fontsize', 9 * k};
  if isempty (fig)
    h = draw (ax, fig, k, font, style, units, double (LUT), GamaMax, TetaMax);
  else
    h = plot_file ('draw', fig, file, @() draw (ax, fig, k, font, style, units, double (LUT), GamaMax, TetaMax));
  end
end

function h = draw (ax, fig, k, font, style, units, LUT, GamaMax, TetaMax)

  steps = (0:40) * 0.05 - 1;         % FUZGRID's grid fractions
  gama = steps * GamaMax;
  teta = steps * TetaMax;
  deltaw = sprintf ('Deltaw (%s)', units{3});
  if strcmp (style, 'map')
    h = imagesc (teta, gama, LUT, 'Parent', ax);
    set (ax, 'YDir', 'normal');
    bar = colorbar (ax, font{:});
    ylabel (bar, deltaw, font{:});
  else
    h = surf (ax, teta, gama, LUT, 'linewidth', 0.5 * k);
    zlabel (ax, deltaw, font{:});
  end
  set (ax, font{:}, 'linewidth', 0.5 * k);   % after drawing, which resets the axes
  xlabel (ax, sprintf ('Teta (%s)', units{2}), font{:});
  ylabel (ax, sprintf ('Gama (%s)', units{1}), font{:});
  title (ax, plot_file ('lines', ancestor (ax, 'figure'), ...
                        {'FUZGRID table', sprintf('GamaMax = %g, TetaMax = %g', GamaMax, TetaMax)}), ...
         font{:}, 'fontweight', 'normal');
  if ~isempty (fig)
    % Room for the texts, in points (left, right, top, bottom); the colour
    % bar and its label take the right-hand side.
    if strcmp (style, 'map')
      plot_file ('colorbar', fig, ax, bar, [76, 100, 44, 48]);
    else
      % A surface is laid out by the toolkit within its outer box.
      set (ax, 'outerposition', plot_file ('inset', fig, [0, 0, 1, 1], [30, 6, 6, 6]));
    end
  end
end

function [style, units, ax, file] = plot_options (options)
  style = 'surface';
  units = {'m', 'rad', 'V'};
  ax = [];
  file = '';
  if mod (numel (options), 2) ~= 0
    error ('plot_table:input', 'plot_table: options come in name, value pairs');
  end
  for k = 1:2:numel (options)
    name = options{k};
    value = options{k + 1};
    if ~ischar (name)
      error ('plot_table:input', 'plot_table: option names are texts');
    end
    switch lower (name)
      case 'style'
        if ~ischar (value) || ~any (strcmpi (value, {'surface', 'map'}))
          error ('plot_table:input', 'plot_table: style must be ''surface'' or ''map''');
        end
        style = lower (value);
      case 'units'
        if ~iscellstr (value) || numel (value) ~= 3
          error ('plot_table:input', 'plot_table: units must be a cell of three texts');
        end
        units = value;
      case 'parent'
        if ~isscalar (value) || ~ishandle (value) || ~strcmp (get (value, 'type'), 'axes')
          error ('plot_table:input', 'plot_table: parent must be an axes handle');
        end
        ax = value;
      case 'file'
        if ~ischar (value) || isempty (value)
          error ('plot_table:input', 'plot_table: file must be a non-empty text');
        end
        file = value;
      otherwise
        error ('plot_table:input', 'plot_table: unknown option ''%s''', name);
    end
  end
end

function ok = is_scale (x)
  ok = isnumeric (x) && isreal (x) && isscalar (x) && isfinite (x) && x ~= 0;
end

function ax = current_axes ()
  % The current axes; without a display and a current figure, those of a
  % new invisible figure, since a visible one needs a display.
  headless = ~ispc () && ~ismac () && isempty (getenv ('DISPLAY'));
  if headless && isempty (get (0, 'CurrentFigure'))
    figure ('Visible', 'off');
  end
  ax = gca ();
end

%!test
%! % The surface carries the grid in the scales' units and the table.
%! f = figure ('Visible', 'off');
%! LUT = reshape (1:1681, 41, 41);
%! h = plot_table (LUT, 0.1, -0.2, 'parent', gca ());
%! assert (get (h, 'type'), 'surface');
%! assert (get (h, 'XData'), ((0:40) * 0.05 - 1) * -0.2, eps);
%! assert (get (h, 'YData'), ((0:40)' * 0.05 - 1) * 0.1, eps);
%! assert (get (h, 'ZData'), LUT);
%! assert (get (get (gca (), 'xlabel'), 'string'), 'Teta (rad)');
%! assert (get (get (gca (), 'zlabel'), 'string'), 'Deltaw (V)');
%! close (f);
%!test
%! % The coloured map, with other units.
%! f = figure ('Visible', 'off');
%! h = plot_table (zeros (41), 1, 1, 'style', 'map', 'units', {'mm', 'deg', 'mV'});
%! assert (get (h, 'type'), 'image');
%! assert (get (get (gca (), 'ylabel'), 'string'), 'Gama (mm)');
%! close (f);
%!test
%! % Into a file, headless: the picture is written and no figure stays open.
%! file = [tempname() '.svg'];
%! before = numel (get (0, 'children'));
%! plot_table (ones (41), 0.1, 0.2, 'file', file);
%! assert (numel (get (0, 'children')), before);
%! text = fileread (file);
%! delete (file);
%! assert (~isempty (strfind (text, 'Teta (rad)')));
%!error <LUT must be a real 41 x 41 table> plot_table (zeros (40, 41), 1, 1)
%!error <GamaMax and TetaMax must be> plot_table (zeros (41), 0, 1)
%!error <style must be> plot_table (zeros (41), 1, 1, 'style', 'mesh')
%!demo
%! % FUZGRID's controller in volts, as a surface and as a coloured map.
%! LUT = fuzgrid_table (1, 1, 1) * 3;
%! figure ();
%! plot_table (LUT, 0.1, 0.2);
%! figure ();
%! plot_table (LUT, 0.1, 0.2, 'style', 'map');
