/** The tools page and the printing tools (order printer, template editor), as one chunk. */
export { ToolPlaceholder } from '../../core/frame/ToolPlaceholder';
export { ToolsScreen } from '../../core/frame/ToolsScreen';
export { OrderPrinterScreen } from '../../printing/orderPrinter/OrderPrinterScreen';
export { NewTemplateScreen } from '../../printing/templateEditor/NewTemplateScreen';
export { TemplateEditorScreen } from '../../printing/templateEditor/TemplateEditorScreen';
export { TemplateListScreen } from '../../printing/templateEditor/TemplateListScreen';
